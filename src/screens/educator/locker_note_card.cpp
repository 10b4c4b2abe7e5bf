/*
 * Shows one locker note as a ListTile, with the note as its title and the text from
 * locker::addedText as its subtitle. locker::stateOf picks one of three looks. A resolved note
 * gets a green mark, struck-through grey text and a check icon. A brought note gets a green
 * "CONFERMA" progress button. An open note gets a red delete button. The constructor creates only
 * the trailing control of the note's state.
 */
#include "screens/educator/locker_note_card.h"

#include "services/rules/locker_notes.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/progress_button.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The backpack disc's diameter. Its radius is half of it, so the surface is drawn as a circle.
constexpr int markDiameter = 40;

// The disc is green for a resolved note and deep orange otherwise, with a 22 px white backpack in
// its centre.
QWidget* backpackMark(bool resolved, QWidget* parent) {
    auto* disc = new QWidget(parent);
    disc->setObjectName(u"lockerNoteMark"_s);
    disc->setFixedSize(markDiameter, markDiameter);
    Style::surface(disc,
                   {.background = AppTheme::color(resolved ? Palette::green500 : Palette::deepOrange500),
                    .radius = markDiameter / 2});
    auto* centre = new QVBoxLayout(disc);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::backpack), QColor(Qt::white), 22, disc), 0,
        Qt::AlignCenter);
    return disc;
}

} // namespace

LockerNoteCard::LockerNoteCard(const LockerNote& note, QWidget* parent)
    : ListTile(note.note, {locker::addedText(note)}, parent)
    , m_note(note) {
    setObjectName(u"lockerNoteCard"_s);
    const locker::NoteState state = locker::stateOf(note);
    const bool resolved = state == locker::NoteState::resolved;
    setRowPadding(QMargins(16, 12, 12, 12));
    setLeading(backpackMark(resolved, nullptr));

    QLabel* text = titleLabel();
    QFont textFont = AppTheme::font(TextStyle::bodyLarge, QFont::Bold);
    textFont.setStrikeOut(resolved);
    text->setFont(textFont);
    if (resolved) Style::textColour(text, AppTheme::color(AppTheme::textGrey));
    text->setObjectName(u"lockerNoteTextLabel"_s);
    // The constructor passes exactly one subtitle to ListTile, so the list has a first element.
    QLabel* added = subtitleLabels().constFirst();
    added->setFont(AppTheme::font(TextStyle::caption));
    added->setObjectName(u"lockerNoteDateLabel"_s);

    // Each state puts a different widget in the trailing slot: a check mark, the confirm button or
    // the delete button.
    switch (state) {
    case locker::NoteState::resolved: {
        auto* check = new UniversalIcon(IconData::material(MaterialIcons::check_circle),
                                        AppTheme::color(Palette::green500), 28);
        check->setObjectName(u"lockerNoteResolvedMark"_s);
        check->setAccessibleName(u"Ricevuto"_s);
        setTrailing(check);
        break;
    }
    case locker::NoteState::brought:
        m_confirm = new ProgressButton(u"CONFERMA"_s);
        m_confirm->setObjectName(u"lockerConfirmButton"_s);
        Style::button(m_confirm, ButtonVariant::primary,
                      {.colour = AppTheme::color(Palette::green500), .size = ButtonSize::compact});
        setTrailing(m_confirm);
        break;
    case locker::NoteState::open:
        m_delete = new QToolButton;
        m_delete->setObjectName(u"lockerDeleteButton"_s);
        m_delete->setToolTip(u"Elimina nota"_s);
        m_delete->setAccessibleName(u"Elimina nota"_s);
        m_delete->setAutoRaise(true);
        m_delete->setCursor(Qt::PointingHandCursor);
        m_delete->setIcon(
            UniversalIcon::toIcon(MaterialIcons::delete_outline, AppTheme::color(Palette::red500), 24));
        m_delete->setIconSize(QSize(24, 24));
        setTrailing(m_delete);
        break;
    }
}
