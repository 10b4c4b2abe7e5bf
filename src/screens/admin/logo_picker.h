#pragma once

// The school's logo as the set-up wizard and the school profile show it: the picked file, else the
// stored address, else an add-photo icon; a click opens the image picker and a picked file is shown at
// once (cancelling keeps the previous choice). Nothing is uploaded here: the page saves it.

#include <QAbstractButton>
#include <QCoroTask>
#include <optional>

class NetworkImage;

class LogoPicker : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { circle, roundedSquare };

    LogoPicker(Shape shape, int size, QWidget* parent = nullptr);

    // The address of the stored logo, shown while nothing is picked.
    void setCurrentUrl(const std::optional<QString>& url);
    std::optional<QString> currentUrl() const { return m_currentUrl; }
    std::optional<QString> pickedFile() const { return m_picked; }
    // After a save: the uploaded logo becomes the current one and the picked file is forgotten.
    void acceptPicked(const std::optional<QString>& storedUrl);
    NetworkImage* image() const { return m_image; }

    // Opens the image picker; what the click does.
    QCoro::Task<> pick();

Q_SIGNALS:
    void logoPicked(const QString& filePath);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Shape m_shape;
    NetworkImage* m_image;
    std::optional<QString> m_currentUrl;
    std::optional<QString> m_picked;
};
