#pragma once

#include <QAtomicPointer>
#include <QMutex>

// The creation rule of the program's process-wide services: made on the first
// call of their instance(), under a mutex of their own (double-checked), and
// never made twice while the object lives. A service that clears `slot` when
// it is deleted is made anew by the next call.
//
//     QtWaitDialog *QtWaitDialog::instance()
//     {
//         return lazySingleton(s_dialog, [] { return new QtWaitDialog; });
//     }
template <typename T, typename Make>
T *lazySingleton(QAtomicPointer<T> &slot, Make make)
{
    if (T *object = slot.loadAcquire())
        return object;
    static QMutex mutex; // one per service: Make is a distinct lambda type at each call site
    QMutexLocker lock(&mutex);
    if (!slot.loadAcquire())
        slot.storeRelease(make());
    return slot.loadAcquire();
}
