#include "labels/TFixCriticalSection.h"

TFixCriticalSection::Ticket TFixCriticalSection::Reserve() {
    std::lock_guard lock(mutex_);
    return nextTicket_++;
}

void TFixCriticalSection::Wait(Ticket ticket) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return serving_ == ticket; });
}

void TFixCriticalSection::Leave() {
    {
        std::lock_guard lock(mutex_);
        ++serving_;
        skipAbandoned();
    }
    turn_.notify_all();
}

void TFixCriticalSection::Abandon(Ticket ticket) {
    {
        std::lock_guard lock(mutex_);
        abandoned_.insert(ticket);
        skipAbandoned();
    }
    turn_.notify_all();
}

void TFixCriticalSection::skipAbandoned() {
    while (abandoned_.erase(serving_) > 0)
        ++serving_;
}

TFixCriticalSection& TFixCriticalSection::etiquetas() {
    static auto* lock = new TFixCriticalSection;
    return *lock;
}
