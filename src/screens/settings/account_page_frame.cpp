#include "screens/settings/account_page_frame.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AccountPageFrame::AccountPageFrame(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"AccountPageFrame { background: %1; }"_s.arg(AppTheme::css(AppTheme::background)));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(u"accountPageBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        u"QWidget#accountPageBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }"_s
            .arg(AppTheme::css(AccountPalette::barStart), AppTheme::css(AccountPalette::barEnd)));
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 20, 0);
    row->setSpacing(8);

    m_back = new QToolButton(bar);
    m_back->setObjectName(u"backButton"_s);
    m_back->setToolTip(u"Indietro"_s);
    m_back->setAccessibleName(u"Indietro"_s);
    m_back->setAutoRaise(true);
    m_back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, Qt::white, 24));
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_onBack) m_onBack();
    });
    row->addWidget(m_back);
    row->addSpacing(12);

    m_title = new QLabel(title, bar);
    m_title->setObjectName(u"pageTitleLabel"_s);
    m_title->setFont(AppTheme::appBarTitle());
    m_title->setStyleSheet(u"color: white;"_s);
    row->addWidget(m_title, 1);
    m_column->addWidget(bar);

    m_body = new QWidget(this);
    m_column->addWidget(m_body, 1);
}

void AccountPageFrame::setBackAction(std::function<void()> onBack) {
    m_onBack = std::move(onBack);
    m_back->setVisible(bool(m_onBack));
}

void AccountPageFrame::setBody(QWidget* body) {
    QWidget* old = m_body;
    m_body = body ? body : new QWidget;
    m_column->replaceWidget(old, m_body);
    m_body->setParent(this);
    m_body->show();
    // The old body may hold the widget that is handling the current event: delete it later.
    old->hide();
    old->deleteLater();
}
