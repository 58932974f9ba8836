/*
 * Small database helpers shared by the module: each one opens a TempQuery, runs one statement and
 * reads at most one value. Two helpers need no database: the client computer name and
 * hex-to-UTF-16 decoding. Values sent as text go through serverText, so numbers and dates reach
 * the server in a form it converts whatever the regional settings. The IN-clause pair works by
 * key: LimpaClausulaIn empties a list, and InsereClausulaIn adds one value per call to the column
 * that matches the value's kind.
 */
#include "module/SharedRoutines.h"

#include "module/FiscalRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"

#include <QSysInfo>
#include <QtEndian>

using platform::Error;
using platform::db::TempQuery;

QDateTime DataHoraServidor() {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q->open();
    // DUAL has exactly one row, so the field is read without checking for emptiness.
    return q->field(QStringLiteral("Data")).asDateTime();
}

QString UsuarioBanco() {
    TempQuery q;
    q->setSql({QStringLiteral("select user \"USER\" from dual")});
    q->open();
    return q->field(QStringLiteral("USER")).asString();
}

QVariant EmpresaAtual() {
    TempQuery q;
    q->setSql({QStringLiteral("select ZEMTA.PKG_ZEMTA.Get_Empresa EMPRESA from dual")});
    q->open();
    return QVariant(q->field(QStringLiteral("EMPRESA")).asInteger());
}

QString NomeEmpresa(double Codigo) {
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    TempQuery q;
    q->setSql(
        {QStringLiteral("select RAZAO_SOCIAL NOME from ZEMTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(Codigo);
    q->open();
    return q->isEmpty() ? QString() : q->field(QStringLiteral("NOME")).asString().toUpper();
}

double ProximoValorSequencia(const QString& Sequencia) {
    // A sequence name cannot be a bind parameter, so the name is cleaned by TiraEspacos and then
    // spliced into the statement text.
    const QString name = TiraEspacos(Sequencia);
    try {
        TempQuery q;
        q->setSql({"SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL"});
        q->open();
        return q->field(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        throw Error("Sequence " + name + " não existe!");
    }
}

namespace {

// A value as text for the server to convert: a date in the module's date
// format, a number with a point, as the server reads it whatever the
// computer's regional format (a comma would not convert).
QString serverText(const QVariant& v) {
    // Floating-point values use up to 15 significant digits with a point, so 1234.5 becomes
    // "1234.5" in any locale. Other kinds use the platform's field formatting.
    if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return platform::db::Field::formatValue(v);
}

} // namespace

QVariant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                         const QString& Filtro, const QVariant& Valor) {
    TempQuery q(QStringLiteral("data_base"));
    // Table and column names are concatenated into the text. Only the key value is bound, as text,
    // under the parameter name 1.
    QStringList sql{"SELECT " + Campo + " FROM " + Tabela + " WHERE " + CampoChave + " = :1"};
    if (!Filtro.isEmpty())
        sql << "AND (" + Filtro + ")";
    q->setSql(sql);
    q->paramByName(QStringLiteral("1")).setAsString(serverText(Valor));
    q->open();
    // Only the first column of the first row is returned. An empty result gives an invalid
    // QVariant.
    return q->isEmpty() ? QVariant() : q->fieldAt(0).value();
}

void LimpaClausulaIn(int Chave) {
    TempQuery q;
    q->setSql({QStringLiteral("DELETE ZEMTA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q->paramByName(QStringLiteral("Chave")).setAsInteger(Chave);
    q->execSql();
}

namespace {

// The work table's column for a value's kind, or empty for a kind it cannot hold.
QString clausulaInColumn(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        // Each column name carries the closing parenthesis of the column list, so concatenation
        // alone completes the INSERT text.
        return QStringLiteral("NUMERO ) ");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return QStringLiteral("DATA )");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("CARACTER ) ");
    default:
        // Any other kind, such as a bool or a 64-bit integer, yields empty and is refused by the
        // caller.
        return {};
    }
}

} // namespace

void InsereClausulaIn(int Chave, const QVariant& Valor) {
    // A null value is refused the same way as an unsupported kind.
    const QString column = Valor.isNull() ? QString() : clausulaInColumn(Valor);
    if (column.isEmpty())
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    TempQuery q;
    q->setSql({QStringLiteral("INSERT INTO ZEMTA.CLAUSULA_IN ( CHAVE , "), column,
               QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->paramByName(QStringLiteral("CHAVE")).setAsInteger(Chave);
    // The value is bound as text whatever its kind, and the server converts it to the chosen
    // column's type.
    q->paramByName(QStringLiteral("DADOS")).setAsString(serverText(Valor));
    q->execSql();
}

QString NomeComputadorCliente() {
    const QString client = qEnvironmentVariable("ClientName");
    const QString trimmed = client.trimmed();
    // The remote session name is rejected when it is blank, shorter than four characters, one of
    // two placeholder values, or contains '?' or ÿ. For example, "PC" falls back to the host name.
    const bool rejected = trimmed.isEmpty() || trimmed == u"Console" || trimmed == u"MS Sans Serif" ||
                          trimmed.size() < 4 || client.contains(u'?') || client.contains(QChar(0x00FF));
    // The host name is cut to 15 characters. Both branches are upper-cased; an accepted client
    // name keeps its surrounding spaces.
    return (rejected ? QSysInfo::machineHostName().left(15) : client).toUpper();
}

void RegistraUsoLayout(const QString& NomeBanco, double IdLayoutExp) {
    TempQuery q(NomeBanco);
    q->setSql({QStringLiteral(" begin "),
               QStringLiteral("   zemta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "),
               QStringLiteral(" end; ")});
    q->paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(IdLayoutExp);
    q->execSql();
}

QString HexParaTexto(const QByteArray& Hex) {
    // A trailing odd digit is ignored, so five hex digits give two bytes.
    QByteArray bytes(Hex.size() / 2, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        const char high = Hex.at(2 * i), low = Hex.at(2 * i + 1);
        if (!isxdigit(uchar(high)) || !isxdigit(uchar(low)))
            break; // the rest of the buffer stays zero
        bytes[i] = char(QByteArray(1, high).append(low).toInt(nullptr, 16));
    }
    // Code unit by code unit: a byte-order mark is text like any other, not a
    // switch of byte order.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    // The bytes are read as little-endian 16-bit units, and an odd byte count drops the last byte:
    // six hex digits give three bytes and one character.
    qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
    return text;
}
