// Lets a running timer's time pass at once, so that tests of what happens
// when a delay runs out neither wait for it nor depend on how busy the
// machine is. The timer fires on the next turn of the event loop; its
// interval stays what it was unless the slot set another.
#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>

namespace plumavo::test {

// False if the timer was not running (nothing was due) or did not fire.
inline bool ExpireNow(QTimer* timer) {
  if (timer == nullptr || !timer->isActive()) return false;
  const int interval = timer->interval();
  int fired = 0;
  const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, [&] { ++fired; });
  timer->start(0);
  const bool ok = QTest::qWaitFor([&] { return fired > 0; }, 5000);
  QObject::disconnect(counting);
  if (timer->interval() == 0) timer->setInterval(interval);
  return ok;
}

}  // namespace plumavo::test
