#pragma once

#include <QString>
#include <functional>

// A detail screen closes or reopens only the situation it showed: another
// clerk (or the host) may have changed it while the screen was open.

// The order's redispatch situation as stored now ("P" when NULL).
QString SituacaoRedespacho(double ano, double numero);

// Tells the clerk that the situation changed meanwhile (`of`: "desta
// Conferência Física", "deste Redespacho"), shows the screen again with what
// is stored now and ends the action silently.
[[noreturn]] void refuseChangedSituation(const QString& of, const std::function<void()>& reload);
