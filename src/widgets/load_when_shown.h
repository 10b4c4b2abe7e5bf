#pragma once

// A page's first read, started once when the page first comes on screen. A page may not read the
// backend services in its constructor (the route table builds every page without a client), and a form
// that reads its record once (not a body that follows a provider: that is AsyncBody) starts it here.
//
//   loadWhenShown(this, [this] { return load(); });

#include <QCoroTask>
#include <functional>

class QWidget;

void loadWhenShown(QWidget* page, std::function<QCoro::Task<>()> load);
