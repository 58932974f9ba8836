#include "labels/TFixCriticalSection.h"

TFixCriticalSection& TFixCriticalSection::etiquetas() {
    static auto* lock = new TFixCriticalSection;
    return *lock;
}
