#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace invoice {

// A lot of an invoice item (rastro).
struct LoteNotaFiscal {
    QString numero;        // nLote
    double quantidade = 0; // qLote
    QDate fabricacao;      // dFab
    QDate validade;        // dVal
};

// An invoice item (det/prod), in the supplier's terms.
struct ItemNotaFiscal {
    int numeroItem = 0;       // nItem
    QString codigo;           // cProd: the supplier's code
    QString gtin;             // cEAN ("SEM GTIN" when the product has none)
    QString descricao;        // xProd
    QString ncm;              // NCM
    QString cfop;             // CFOP
    QString unidadeComercial; // uCom
    double quantidadeComercial = 0;
    double valorUnitario = 0;  // vUnCom
    QString unidadeTributavel; // uTrib
    double quantidadeTributavel = 0;
    double valorTotal = 0; // vProd
    QVector<LoteNotaFiscal> lotes;
};

// Issuer or recipient: CNPJ (digits or letters) or CPF, whichever it carries.
struct ParticipanteNotaFiscal {
    QString documento;
    QString nome;
};

// The authorisation protocol (protNFe/infProt); empty for a bare NFe.
struct ProtocoloNotaFiscal {
    bool presente = false;
    QString chave;  // chNFe
    QString status; // cStat
    QString motivo; // xMotivo
    QString numero; // nProt
};

// An NF-e of layout 4.00 as read from its XML.
struct NotaFiscal {
    QString id; // infNFe Id: "NFe" and the access key
    QString chave() const { return id.mid(3); }
    int modelo = 0;   // 55: NF-e
    QString ambiente; // tpAmb: 1 production, 2 test environment (no fiscal value)
    QString serie;
    QString numero;
    QDateTime emissao;
    ParticipanteNotaFiscal emitente;
    ParticipanteNotaFiscal destinatario;
    QVector<ItemNotaFiscal> itens;
    double valorProdutos = 0; // total/ICMSTot/vProd
    double valorNota = 0;     // total/ICMSTot/vNF
    ProtocoloNotaFiscal protocolo;
};

} // namespace invoice
