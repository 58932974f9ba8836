#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <mutex>
#include <thread>

// A printer port that is a named pipe: whatever label jobs write to it
// arrives here, in the order it was written.
class PipePort {
public:
    PipePort();
    ~PipePort();

    const QString& path() const { return path_; }
    QByteArray bytes() const;
    // What arrived, one entry per line break.
    QStringList labels() const;

private:
    void read();
    void drain() const;

    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
    int wake_[2] = {-1, -1}; // written to when the reader is to stop
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable QByteArray received_;
};
