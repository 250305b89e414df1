#pragma once
#include "platform/wait.h"

#include <QObject>

#include <functional>
#include <memory>

// Calls `signalled` from the event loop once `what` is signalled, for as long as the returned
// notifier lives. Each system has its own unit: a descriptor is watched for reading, a handle
// for being signalled.
std::unique_ptr<QObject> notifyWhenSignalled(const platform::Waitable& what,
                                             std::function<void()> signalled);
