#pragma once

// The children register's class dialog: one choice per class, and "Nessuna classe" for a child that has
// one. It only asks; the register writes the class.

#include "models/child_profile.h"
#include "models/school_class.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QButtonGroup;

class AssignClassDialog : public QWidget {
    Q_OBJECT

public:
    AssignClassDialog(const ChildProfile& child, const QList<SchoolClass>& classes,
                      QWidget* parent = nullptr);

    // The class chosen; an empty text for no class.
    QString selectedClassId() const { return m_selected; }

    // Opens the dialog over the window of `context`. None on "Annulla" or a dismissal; otherwise the
    // class id saved ("" for no class).
    static QCoro::Task<std::optional<QString>> ask(QWidget* context, ChildProfile child,
                                                   QList<SchoolClass> classes);

Q_SIGNALS:
    void answered(const QString& classId);
    void cancelled();

private:
    QString m_selected;
    QButtonGroup* m_group = nullptr;
};
