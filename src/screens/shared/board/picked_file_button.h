#pragma once

// The composers' file button: a paper clip and `emptyLabel` until a file is picked, then the file's name.
// A pick of exactly one file replaces the choice; cancelling or choosing several keeps it.

#include <QCoroTask>
#include <QPushButton>
#include <QString>
#include <optional>

class PickedFileButton : public QPushButton {
    Q_OBJECT

public:
    explicit PickedFileButton(const QString& emptyLabel, QWidget* parent = nullptr);

    const std::optional<QString>& filePath() const { return m_file; }

private:
    QCoro::Task<> pick();

    std::optional<QString> m_file;
};
