#include "screens/educator/child_activity_hooks.h"

void showActivityComposer(const ScreenContext&, QWidget*, const QString&) {}

void showAddAttachmentsSheet(const ScreenContext&, QWidget*, const DailyEvent&) {}
