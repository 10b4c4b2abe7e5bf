/*
 * A row showing a group's title in capitals at the left, with controls appended at its right end;
 * the title label takes all spare width, so trailing controls stay packed against the right edge.
 */
#include "widgets/section_header.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

SectionHeader::SectionHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(themedLabel(title.toUpper(), AppTheme::font(TextStyle::footnote, QFont::Bold),
                          AppTheme::textGrey, this)) {
    setObjectName(u"sectionHeader"_s);
    m_title->setObjectName(u"sectionHeaderLabel"_s);
    m_row->setContentsMargins(4, 8, 4, 0);
    m_row->setSpacing(8);
    m_row->addWidget(m_title, 1);
}

void SectionHeader::setTitle(const QString& title) {
    // Stored upper-cased, so title() returns the capitals, not the text given here.
    m_title->setText(title.toUpper());
}

QString SectionHeader::title() const {
    return m_title->text();
}

void SectionHeader::addTrailing(QWidget* control) {
    control->setParent(this);
    m_row->addWidget(control, 0, Qt::AlignVCenter);
}
