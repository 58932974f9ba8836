#include "module/LanguageDispatcher.h"

void LanguageDispatcher::setActiveLanguage(int language) {
    active_ = language;
    emit activeLanguageChanged(language);
}
