/*
 * Builds the parent drop-down from a look and a list of parents: a caption, a combo box whose
 * items carry each parent's id as data, and an error line only when the look has a missing text.
 * The signal chosen fires only for a real pick made after construction, and chosenId reads the
 * box's current item back.
 */
#include "screens/shared/parent_picker.h"

#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_combo_box.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ParentPicker::ParentPicker(const ParentPickerLook& look, const QList<AppUser>& parents,
                           const std::optional<QString>& chosenId, QWidget* parent)
    : QWidget(parent) {
    // A strong caption is demi-bold and dark with 6 px under it; otherwise it is plain grey with 4
    // px.
    auto* column = columnLayout(this, look.strongCaption ? 6 : 4);
    QLabel* caption =
        look.strongCaption
            ? themedLabel(look.label, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark,
                          this)
            : themedLabel(look.label, AppTheme::font(TextStyle::body), AppTheme::textGrey, this);
    column->addWidget(caption);
    // A nonzero icon selects IconComboBox; 0 selects a plain QComboBox.
    m_box = look.icon ? new IconComboBox(look.icon, this) : new QComboBox(this);
    m_box->setObjectName(u"parentComboBox"_s);
    m_box->setAccessibleName(look.label);
    m_box->setMinimumHeight(44);
    m_box->setFont(AppTheme::bodyLarge());
    m_box->setPlaceholderText(look.placeholder.isEmpty() ? look.label : look.placeholder);
    // The caption's buddy is the box, so the caption's mnemonic moves focus to the drop-down.
    caption->setBuddy(m_box);
    for (const AppUser& account : parents)
        m_box->addItem(look.text ? look.text(account) : account.fullName(), account.id);
    // findData gives -1 when the id is not among the parents, so an unknown or absent choice shows
    // none. With duplicate ids the first match wins.
    m_box->setCurrentIndex(chosenId ? m_box->findData(*chosenId) : -1);
    column->addWidget(m_box);
    if (!look.missing.isEmpty()) {
        m_error = wrappedLabel(look.missing, AppTheme::font(TextStyle::body), AppTheme::errorRed, this);
        m_error->setObjectName(u"parentErrorLabel"_s);
        m_error->hide();
        column->addWidget(m_error);
    }
    // The connection is made after the first setCurrentIndex, so building the picker never emits
    // chosen. An index below 0 means no item; it is ignored and leaves the error line as it is.
    connect(m_box, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        if (m_error) m_error->hide();
        Q_EMIT chosen(m_box->itemData(index).toString());
    });
}

std::optional<QString> ParentPicker::chosenId() const {
    if (m_box->currentIndex() < 0) return std::nullopt;
    return m_box->currentData().toString();
}

void ParentPicker::showMissing() {
    if (m_error) m_error->show();
}
