#pragma once

#include "contracts/PayloadMember.h"

namespace contracts {

// One page of the freight platform's list of items of type T, with the
// total number of records. Every element is optional. Items holds the array
// type: a QList of plain values or a vector of owned objects.
template <class Items> class PaginacaoOf : public platform::soap::TRemotable {
public:
    void members(platform::soap::MemberVisitor& v) override {
        using platform::soap::Member;
        visitPayload(v, *this, Member{QStringLiteral("Itens"), arrayType_, ItensFlag}, itens_);
        v.value(
            *this,
            Member{QStringLiteral("NumeroTotalDeRegistro"), QStringLiteral("int"), NumeroTotalDeRegistroFlag},
            numeroTotalDeRegistro_);
    }

    const Items& Itens() const { return itens_; }
    void setItens(Items v) {
        itens_ = std::move(v);
        setSpecified(ItensFlag);
    }
    int NumeroTotalDeRegistro() const { return numeroTotalDeRegistro_; }
    void setNumeroTotalDeRegistro(int v) {
        numeroTotalDeRegistro_ = v;
        setSpecified(NumeroTotalDeRegistroFlag);
    }

    enum Flag { ItensFlag, NumeroTotalDeRegistroFlag };

protected:
    explicit PaginacaoOf(QString arrayType) : arrayType_(std::move(arrayType)) {}

private:
    QString arrayType_;
    Items itens_;
    int numeroTotalDeRegistro_ = 0;
};

} // namespace contracts
