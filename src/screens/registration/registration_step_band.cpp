#include "screens/registration/registration_step_band.h"

#include "theme/app_theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb bandBlue = 0xFF1565C0;
const QStringList stepNames{u"Genitore"_s, u"Fatturazione"_s, u"Bambino & Famiglia"_s};
} // namespace

RegistrationStepBand::RegistrationStepBand(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"registrationStepBand"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"QWidget#registrationStepBand { background: %1; }"_s.arg(AppTheme::css(bandBlue)));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < stepNames.size(); ++i) {
        auto* segment = new QFrame(this);
        segment->setFixedHeight(6);
        grid->addWidget(segment, 0, i);
        m_segments.append(segment);

        const QString text = QString::number(i + 1) + u". "_s + stepNames.at(i);
        auto* label = new QPushButton(text, this);
        label->setObjectName(u"stepLabel%1"_s.arg(i));
        label->setAccessibleName(text);
        label->setFlat(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        connect(label, &QPushButton::clicked, this, [this, i] {
            if (i < m_current) Q_EMIT stepTapped(i);
        });
        grid->addWidget(label, 1, i);
        m_labels.append(label);
    }
    refresh();
}

void RegistrationStepBand::setCurrentStep(int step) {
    m_current = step;
    refresh();
}

void RegistrationStepBand::refresh() {
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool current = i == m_current;
        const bool done = i < m_current;
        QFrame* segment = m_segments.at(i);
        segment->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(
            current || done ? u"white"_s : AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.3))));
        if (current) {
            auto* glow = new QGraphicsDropShadowEffect(segment);
            glow->setColor(Qt::white);
            glow->setBlurRadius(12);
            glow->setOffset(0, 0);
            segment->setGraphicsEffect(glow);
        } else {
            segment->setGraphicsEffect(nullptr);
        }

        QPushButton* label = m_labels.at(i);
        // Only earlier steps can be tapped; the others are not buttons for the keyboard either.
        label->setEnabled(done);
        label->setCursor(done ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const QString colour = current ? u"white"_s
                               : done  ? AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.9))
                                       : AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.45));
        label->setStyleSheet(
            u"QPushButton { color: %1; background: transparent; border: none; font-size: 12px;"
            " font-weight: %2; text-decoration: %3; padding: 0; text-align: center; }"_s.arg(
                colour, current ? u"700"_s : u"500"_s, done ? u"underline"_s : u"none"_s));
    }
}
