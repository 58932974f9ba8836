/*
 * Holds the answer envelope for any payload type T: four fixed elements plus Objeto, whose XML
 * type name each concrete subclass passes to the protected constructor. members() offers the fixed
 * elements as plain values and sends the payload through visitPayload, where T's shape picks the
 * overload. Every setter goes through set(), so storing a value and flagging it happen together.
 */
#pragma once

#include "contracts/PayloadMember.h"

namespace contracts {

// The freight platform's answer envelope: success, message, message code,
// the time of the answer and the payload of type T. Every element is optional.
template <class T> class RetornoOf : public platform::soap::TRemotable {
public:
    void members(platform::soap::MemberVisitor& v) override {
        using platform::soap::Member;
        v.value(*this, Member{QStringLiteral("Status"), QStringLiteral("boolean"), StatusFlag}, status_);
        v.value(*this, Member{QStringLiteral("Mensagem"), QStringLiteral("string"), MensagemFlag}, mensagem_);
        v.value(*this, Member{QStringLiteral("CodigoMensagem"), QStringLiteral("int"), CodigoMensagemFlag},
                codigoMensagem_);
        v.value(*this, Member{QStringLiteral("DataRetorno"), QStringLiteral("string"), DataRetornoFlag},
                dataRetorno_);
        // T picks the visitPayload overload. A bool or QString goes to value(), while a
        // unique_ptr, a vector of them or a QList goes to objects().
        visitPayload(v, *this, Member{QStringLiteral("Objeto"), payloadType_, ObjetoFlag}, objeto_);
    }

    bool Status() const { return status_; }
    void setStatus(bool v) { set(status_, v, StatusFlag); }
    const QString& Mensagem() const { return mensagem_; }
    void setMensagem(const QString& v) { set(mensagem_, v, MensagemFlag); }
    int CodigoMensagem() const { return codigoMensagem_; }
    void setCodigoMensagem(int v) { set(codigoMensagem_, v, CodigoMensagemFlag); }
    const QString& DataRetorno() const { return dataRetorno_; }
    void setDataRetorno(const QString& v) { set(dataRetorno_, v, DataRetornoFlag); }
    const T& Objeto() const { return objeto_; }
    void setObjeto(T v) { set(objeto_, std::move(v), ObjetoFlag); }

    enum Flag { StatusFlag, MensagemFlag, CodigoMensagemFlag, DataRetornoFlag, ObjetoFlag };

protected:
    explicit RetornoOf(QString payloadType) : payloadType_(std::move(payloadType)) {}

private:
    // A value is flagged specified even when it equals the default, so setStatus(false) still
    // marks Status as sent.
    template <class V> void set(V& field, V value, Flag flag) {
        field = std::move(value);
        setSpecified(flag);
    }

    QString payloadType_;
    bool status_ = false;
    QString mensagem_;
    int codigoMensagem_ = 0;
    QString dataRetorno_;
    T objeto_{};
};

} // namespace contracts
