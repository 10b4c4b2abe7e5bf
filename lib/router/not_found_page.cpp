/*
 * Builds the not-found page: a bold title at 1.4 times the font size, the location shown as
 * wrapped plain text so markup in it is not rendered, and a button whose click is forwarded as
 * homeRequested. The stretches above and below keep the content vertically centered.
 */
#include "router/not_found_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NotFoundPage::NotFoundPage(const QString& location, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"notFoundPage"_s);

    auto* title = new QLabel(u"Pagina non trovata"_s, this);
    title->setObjectName(u"notFoundTitleLabel"_s);
    title->setAlignment(Qt::AlignCenter);
    auto font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);

    auto* where = new QLabel(location, this);
    where->setObjectName(u"notFoundLocationLabel"_s);
    where->setAlignment(Qt::AlignCenter);
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);

    auto* home = new QPushButton(u"Torna all'inizio"_s, this);
    home->setObjectName(u"notFoundHomeButton"_s);
    connect(home, &QPushButton::clicked, this, &NotFoundPage::homeRequested);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(where);
    layout->addSpacing(16);
    layout->addWidget(home, 0, Qt::AlignCenter);
    layout->addStretch();
}
