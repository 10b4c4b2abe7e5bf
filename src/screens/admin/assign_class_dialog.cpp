/*
 * Builds the class-choice dialog and runs it as an awaitable overlay. The constructor lays out one
 * radio per class, with the class's colour dot. It adds a grey "Nessuna classe" row only for a
 * child that already has a class. It keeps the chosen id in m_selected, which starts at the
 * child's current class. "Salva" emits answered with that id and "Annulla" emits cancelled. ask
 * builds the dialog inside a modal overlay and turns those two signals into the overlay's result.
 */
#include "screens/admin/assign_class_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/themed_label.h"
#include "widgets/user_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A 12 by 12 swatch with a radius of half its side, so it draws as a circle.
QWidget* colourDot(const QColor& colour, QWidget* parent) {
    auto* dot = new QWidget(parent);
    dot->setFixedSize(12, 12);
    Style::surface(dot, {.background = colour, .radius = 6});
    return dot;
}

} // namespace

AssignClassDialog::AssignClassDialog(const ChildProfile& child, const QList<SchoolClass>& classes,
                                     QWidget* parent)
    : QWidget(parent)
    , m_selected(child.assignedClassId.value_or(QString())) {
    setObjectName(u"AssignClassDialog"_s);
    const QString title = u"Assegna Classe a "_s + child.childInfo.firstName;
    QVBoxLayout* column = dialogColumn(this, MaterialIcons::class_, AppTheme::color(Palette::blue500), title);

    // The group keeps the radios exclusive, so ticking one unticks the rest. Only the newly ticked
    // radio's toggled(true) writes m_selected; the unticked one's false is ignored.
    m_group = new QButtonGroup(this);
    const auto addChoice = [this, column](const QString& text, const QString& id, const QColor& dot,
                                          bool grey) {
        auto* row = new QHBoxLayout;
        auto* radio = new QRadioButton(this);
        setUserText(radio, text);
        radio->setObjectName(u"classRadioButton"_s);
        radio->setFont(AppTheme::font(TextStyle::bodyLarge, grey ? QFont::Normal : QFont::DemiBold));
        if (grey) Style::textColour(radio, AppTheme::color(AppTheme::textGrey));
        // Opens on the child's present choice: the radio whose id equals the starting m_selected.
        radio->setChecked(id == m_selected);
        connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
            if (on) m_selected = id;
        });
        m_group->addButton(radio);
        row->addWidget(radio, 1);
        if (dot.isValid()) row->addWidget(colourDot(dot, this));
        column->addLayout(row);
    };
    // With no classes there are no radios at all. "Salva" still answers m_selected unchanged.
    if (classes.isEmpty()) {
        column->addWidget(wrappedLabel(u"Nessuna classe disponibile. Crea prima una classe."_s,
                                       AppTheme::font(TextStyle::body), AppTheme::textGrey, this));
    } else {
        for (const SchoolClass& schoolClass : classes)
            addChoice(schoolClass.name, schoolClass.id, schoolClass.color, false);
        if (child.assignedClassId) {
            column->addWidget(Style::dividerLine(this));
            // An empty id and an invalid colour: the row gets no dot, and choosing it sets
            // m_selected to "", meaning no class.
            addChoice(u"Nessuna classe"_s, QString(), QColor(), true);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Annulla"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    Style::button(cancel, ButtonVariant::text, {.colour = AppTheme::color(AppTheme::textGrey)});
    connect(cancel, &QPushButton::clicked, this, &AssignClassDialog::cancelled);
    buttons->addWidget(cancel);
    auto* save = new QPushButton(u"Salva"_s, this);
    save->setObjectName(u"saveButton"_s);
    save->setDefault(true);
    Style::button(save, ButtonVariant::primary, {.colour = AppTheme::color(Palette::blue500)});
    // Answers the id as it stands at the press, even when it equals the child's current class.
    connect(save, &QPushButton::clicked, this, [this] { Q_EMIT answered(m_selected); });
    buttons->addWidget(save);
    column->addLayout(buttons);
}

QCoro::Task<std::optional<QString>> AssignClassDialog::ask(QWidget* context, ChildProfile child,
                                                           QList<SchoolClass> classes) {
    // The builder captures child and classes by value, so the dialog is built from the lambda's
    // own copies rather than from ask's parameters.
    AppUI::Builder build = [child, classes](ModalOverlay& overlay) -> QWidget* {
        auto* dialog = new AssignClassDialog(child, classes);
        QObject::connect(dialog, &AssignClassDialog::answered, &overlay,
                         [&overlay](const QString& id) { overlay.closeWith(id); });
        QObject::connect(dialog, &AssignClassDialog::cancelled, &overlay, [&overlay] { overlay.dismiss(); });
        return dialog;
    };
    auto dialog = AppUI::showDialog(context, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(dialog);
    // A dismissal gives no answer, and a value that is not text is treated the same: both give
    // nullopt. Otherwise the id comes back, where "" means remove the class.
    if (!answer || !answer->canConvert<QString>()) co_return std::nullopt;
    co_return answer->toString();
}
