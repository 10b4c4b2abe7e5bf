/*
 * Builds the locker note dialog: a scaffold with a deep-orange backpack heading, one multi-line
 * message field, and a cancel and save pair added through addDialogActions. Both buttons end the
 * modal through ModalOverlay. Cancel dismisses with no value. Save closes with the field's trimmed
 * text.
 */
#include "screens/educator/class_locker_note_dialog.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/dialog_column.h"
#include "widgets/modal_overlay.h"
#include "widgets/multi_line_field.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassLockerNoteDialog::ClassLockerNoteDialog(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ClassLockerNoteDialog"_s);
    const QColor deepOrange = AppTheme::color(Palette::deepOrange500);
    SheetScaffold scaffold(this, u"Nota Armadietto Multipla"_s, QString(),
                           {.titleStyle = TextStyle::headline,
                            .icon = IconData::material(MaterialIcons::backpack),
                            .iconColour = deepOrange,
                            .spacing = 12});
    QVBoxLayout* column = scaffold.column();

    // The field is created inside the scaffold's column and kept in m_text so the save handler can
    // read it and textEdit() can expose it.
    m_text = multiLineField(u"Messaggio per i genitori"_s, u"classLockerNoteTextEdit"_s, {}, column, this);

    m_cancel = new QPushButton(u"ANNULLA"_s, this);
    m_cancel->setObjectName(u"classLockerNoteCancelButton"_s);
    m_save = new QPushButton(u"SALVA"_s, this);
    m_save->setObjectName(u"classLockerNoteSaveButton"_s);
    addDialogActions(column, m_cancel, m_save,
                     {.colour = deepOrange,
                      .cancelColour = AppTheme::color(Palette::grey600),
                      .size = ButtonSize::regular});

    // dismiss ends the modal without a result, so the caller can tell a cancel apart from a saved
    // message.
    connect(m_cancel, &QPushButton::clicked, this, [this] { ModalOverlay::dismiss(this); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString text = m_text->toPlainText().trimmed();
        // Blank or whitespace-only text leaves the dialog open, so the caller never receives an
        // empty message; for example, "  ciao " closes it with "ciao".
        if (!text.isEmpty()) ModalOverlay::closeWith(this, text);
    });
}
