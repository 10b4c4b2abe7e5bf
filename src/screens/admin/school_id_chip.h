#pragma once

// The school's identifier on the administrator's header: a rounded translucent white box with a school
// icon, "ID Scuola: " and the id, and a copy icon, in one row that shrinks as a whole when the header is
// narrower than it. Clicking it is the caller's business (copying the id).

#include <QAbstractButton>

class SchoolIdChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit SchoolIdChip(QWidget* parent = nullptr);

    void setSchoolId(const QString& id);
    QString schoolId() const { return m_id; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
};
