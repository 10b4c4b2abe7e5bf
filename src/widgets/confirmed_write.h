#pragma once

// A destructive action of a list page: ask, write, then tell. The question is the usual confirm dialog; a
// refused write is shown by ErrorHandler (after `errorPrefix`); after a write `done` (when not empty) is
// shown on the page. The
// write runs to its end even when the page goes meanwhile, so it reloads what it changed itself:
//
//   auto write = [&container, id]() -> QCoro::Task<> {
//       const SupabaseDataService data = container.read(supabaseDataServiceProvider);
//       co_await data.deleteChild(id);
//       container.invalidate(supabaseChildrenProvider);
//   };
//   auto deleting = confirmedWrite(this, std::move(question), std::move(write), u"Bambino eliminato."_s);
//   co_await std::move(deleting);

#include "widgets/app_ui.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

// True once the write succeeded (and the page may act on it, as long as it still exists).
QCoro::Task<bool> confirmedWrite(QWidget* page, ConfirmDialogOptions question,
                                 std::function<QCoro::Task<>()> write, QString done = {},
                                 QString errorPrefix = {});
