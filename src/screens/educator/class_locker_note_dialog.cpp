#include "screens/educator/class_locker_note_dialog.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/dialog_column.h"
#include "widgets/modal_overlay.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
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

    const QString label = u"Messaggio per i genitori"_s;
    auto* caption =
        wrappedLabel(label, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, this);
    column->addWidget(caption);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"classLockerNoteTextEdit"_s);
    m_text->setAccessibleName(label);
    m_text->setTabChangesFocus(true);
    m_text->setFont(AppTheme::bodyLarge());
    m_text->setFixedHeight(QFontMetrics(m_text->font()).lineSpacing() * 2 +
                           2 * qRound(m_text->document()->documentMargin()) + 2 * 14 + 2 * 2);
    caption->setBuddy(m_text);
    column->addWidget(m_text);

    m_cancel = new QPushButton(u"ANNULLA"_s, this);
    m_cancel->setObjectName(u"classLockerNoteCancelButton"_s);
    m_save = new QPushButton(u"SALVA"_s, this);
    m_save->setObjectName(u"classLockerNoteSaveButton"_s);
    addDialogActions(column, m_cancel, m_save,
                     {.colour = deepOrange,
                      .cancelColour = AppTheme::color(Palette::grey600),
                      .size = ButtonSize::regular});

    connect(m_cancel, &QPushButton::clicked, this, [this] { ModalOverlay::dismiss(this); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString text = m_text->toPlainText().trimmed();
        if (!text.isEmpty()) ModalOverlay::closeWith(this, text);
    });
}
