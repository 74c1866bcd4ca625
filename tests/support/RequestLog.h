#pragma once

#include "FakeServer.h"

#include <QString>
#include <QStringList>

#include <mutex>

// Every request a few servers received, in the order they arrived, each named by its server:
// "DMS 254", "Portal 1" ... The servers answer on their own threads.
class RequestLog {
public:
    void Watch(FakeServer& Server, const QString& Name)
    {
        Server.onRequest([this, Name](const FakeRequest& Request) {
            const std::lock_guard lock(mutex_);
            log_ << Name + u' ' + QString::number(Request.method);
        });
    }
    QStringList Lines() const
    {
        const std::lock_guard lock(mutex_);
        return log_;
    }

private:
    mutable std::mutex mutex_;
    QStringList log_;
};
