#pragma once

// The band under the registration page's bar: three segments and the numbered step names. The current
// step glows and is white and bold; earlier steps are filled and underlined and take the user back when
// tapped; later steps are faint.

#include <QList>
#include <QWidget>

class QFrame;
class QPushButton;

class RegistrationStepBand : public QWidget {
    Q_OBJECT

public:
    explicit RegistrationStepBand(QWidget* parent = nullptr);

    void setCurrentStep(int step);
    int currentStep() const { return m_current; }
    QPushButton* stepButton(int step) const { return m_labels.value(step); }

Q_SIGNALS:
    // Only for steps before the current one.
    void stepTapped(int step);

private:
    void refresh();

    QList<QFrame*> m_segments;
    QList<QPushButton*> m_labels;
    int m_current = 0;
};
