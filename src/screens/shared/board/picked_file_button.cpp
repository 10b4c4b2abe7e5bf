/*
 * A text button that opens the board's file picker when clicked. When a path comes back it stores
 * the path, shows the picked file's label as the person's own text and marks the input as unsaved.
 */
#include "screens/shared/board/picked_file_button.h"

#include "screens/shared/board/board_upload.h"
#include "services/rules/board_files.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"
#include "widgets/user_text.h"

#include <QPointer>

PickedFileButton::PickedFileButton(const QString& emptyLabel, QWidget* parent)
    : QPushButton(emptyLabel, parent) {
    setObjectName(QStringLiteral("pickFileButton"));
    setIcon(UniversalIcon::toIcon(MaterialIcons::attach_file, AppTheme::color(AppTheme::primary), 20));
    Style::button(this, ButtonVariant::text);
    connect(this, &QPushButton::clicked, this, [this] { runDetached(this, pick()); });
}

QCoro::Task<> PickedFileButton::pick() {
    // The guard covers a button deleted while the picker is still open: the pick then ends without
    // touching any member.
    QPointer<PickedFileButton> self(this);
    auto picking = board::pickBoardFile(this);
    const std::optional<QString> file = co_await std::move(picking);
    // A pick that returns no path keeps the earlier choice and its label.
    if (!self || !file) co_return;
    m_file = file;
    // A file's name is the person's text: "Iscrizione A&B.pdf" keeps its "&".
    setUserText(this, board::pickedFileLabel(*file));
    unsaved_input::markPicked(this);
}
