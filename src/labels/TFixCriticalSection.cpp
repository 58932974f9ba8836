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
    }
    turn_.notify_all();
}

TFixCriticalSection& TFixCriticalSection::etiquetas() {
    static auto* lock = new TFixCriticalSection;
    return *lock;
}
