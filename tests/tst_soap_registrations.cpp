// The SOAP contract units as the module registers them while it loads: the
// interfaces, operations and arguments the services publish, the data
// contracts known here, and their WSDL as gSOAP's wsdl2h reads it.
#include "contracts/CepStruct.h"
#include "contracts/ContractUnits.h"
#include "contracts/NFeStruct.h"
#include "contracts/PaginacaoOfint2.h"
#include "contracts/Protocolos.h"
#include "contracts/RetornoOfboolean2.h"
#include "contracts/requestTO.h"
#include "platform/Error.h"
#include "platform/soap/ContractDescription.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"
#include "platform/soap/WsdlWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform::soap;

namespace {

// Splits a comma-separated Latin-1 list into trimmed names. SkipEmptyParts drops only zero-length
// pieces, and trimming happens afterwards. So "a,,b" gives two names, but "a, ,b" keeps a blank
// name where the lone space was. The published lists below contain neither.
QStringList names(const char* list) {
    QStringList result;
    for (const QString& n : QString::fromLatin1(list).split(u',', Qt::SkipEmptyParts))
        result << n.trimmed();
    return result;
}

// The services' operations, in the order the services publish them.
const std::map<QString, const char*> publishedOperations{
    {"ICargas", "GerarEncaixeRetira, AtualizarPLPeObejtoPostalCorreios, RecebimentoBooking, "
                "SolicitarPreCalculoCarga, InformarRotaCarga, IntegrarValePedagioCarga, "
                "InformarDadosTransporteCarga, InformarEmbarqueContainer, GerarCarregamento, "
                "AjustarDatasPedido, CallbackIntegracaoBooking, SalvarDocumentoTransporte, "
                "AdicionarCargaCompleta, EnviarCancelamentoCarga, EnviarCargaDocumentos, ConfirmarFrete, "
                "InformarSeparacaoMercadoria, SalvarNavioViagemDirecao, AlterarQuantidadeContainerBooking, "
                "BuscarCargasPorTransportador, BuscarCargasPorTransportadorV2, "
                "ConfirmarIntegracaoCargaTransportador, EncerrarCarga, BuscaTiposDeOperacao, "
                "BuscarModelosVeiculares, BuscarTiposDeCargaEmbarcador, ConsultarCargaAtivaPorNumero, "
                "AtualizarPedido, AdicionarCarga, AdicionarAgrupamentoDeCargas, AgruparCargas, "
                "AtualizarCarga, AtualizarValorFrete, AtualizarStatusPreCarga, AtualizarRolagemCarga, "
                "BuscarCarga, BuscarCargasAgrupadasAguardandoIntegracao, ConfirmarIntegracaoCargasAgrupadas, "
                "BuscarSituacaoCarga, BuscarDocumentacao, BuscarDocumentacoesPendentesIntegracao, "
                "BuscarCargasPendentesIntegracao, BuscarCargasRedespachoPendenteIntegracao, AdicionarPedido, "
                "TransferirPedidoEntreCargas, RemoverPedido, ConfirmarIntegracaoCarga, FecharCarga, "
                "AverbarCarga, BloquearCancelamentoCarga, InformarSinitroAvariaCarga, "
                "BuscarCargasAguardandoConfirmacaoCancelamento, ConfirmarRecebimentoCancelamentoCarga, "
                "SolicitarCancelamentoDaCarga, SolicitarCancelamentoDosDocumentosDaCarga, "
                "SolicitarCancelamentoDoPedido, ConsultarDetalhesCancelamentoDaCarga, "
                "ConsultarDetalhesCancelamentoDocumentosDaCarga, ConsultarRateioFreteProdutos, "
                "BuscarCargaPorCodigosIntegracao, BuscarResumoCargaPorCodigosIntegracao, "
                "BuscarCarregamentoEmMontagemPendenteIntegracao, BuscarCarregamentosPendentesIntegracao, "
                "BuscarPreCarga, ConfirmarIntegracaoCarregamento, ConfirmarIntegracaoCarregamentoEmMontagem, "
                "VincularCargas, BloquearCargaFilaCarregamento, LiberarCargaFilaCarregamento, "
                "LiberarEmissaoSemNFe, SolicitarEnvioEmailDocumentosDaCarga, ConfirmarImpressaoCarga, "
                "ConfirmarIntegracaoCargaComCanhotosDigitalizados, AlterarNumeroCarga, "
                "RemoverOutrosNumerosCarga, ConsultarCargaPedido, InformarInicioViagemCarga, "
                "BuscarCargasCanceladasPorTransportador, ConfirmarIntegracaoCancelamentoTransportador, "
                "BuscarDiarioBordo, AlterarPedido, AtualizarModeloVeicularCarga, BuscarReciboValePedagio, "
                "BuscarListaReciboValePedagio, BuscarDocumentoCIOT, ConsultarAlteracoesPedidosFinalizadas, "
                "BuscarCargasComCanhotosDigitalizados, CriarFaixaTemperatura, AtualizarFaixaTemperatura, "
                "BuscarEDINotfisCargas, BuscarAgrupamentoCarga, "
                "ConfirmarConsultaAlteracoesPedidosFinalizadas, BuscarCargaPedidoDestinado, "
                "BuscarDetalhesValePedagio, ConfirmarIntegracaoCargaPedidoDestinado, "
                "DisponibilizarCargaPedidosDestinadoParaSeparacao, BuscarCargaPorTransportador, "
                "SalvarProduto, IniciarViagem, FinalizarViagem, AtualizarPrevisaoEntrega"},
    {"INFe", "BuscarNotasFiscaisVinculadas, EnviarStreamImagemCanhoto, EnviarImagemCanhotoLeituraOCR, "
             "EnviarImagemCanhoto, BuscarCargasAguardandoNotasFiscais, "
             "ConfirmarRecebimentoCargaAguardandoNotasFiscais, EnviarArquivoXMLNFe, IntegrarNotasFiscais, "
             "IntegrarNotasFiscaisComAverbacaoeValePedagio, IntegrarNotaFiscal, "
             "InformarCancelamentoNotaFiscal, IntegrarNotaFiscalPorPedido, SolicitarNotasFiscais, "
             "BuscarCanhotosAvulsos, BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario, "
             "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario, "
             "ExcluirNotaFiscalPorChave, ExcluirNotaFiscal, RemoverNotaFiscal, "
             "InformarNotasFiscaisPorNumeroControle, InformarDadosContabeisNotaFiscal, "
             "IntegrarDadosNotasFiscais, EnviarStreamImagemOcorrencia, EnviarDigitalizacaoCanhoto, "
             "EnviarImagemOcorrencia, BuscarCanhotosNotasFiscaisDigitalizados, "
             "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais, BuscarCanhoto, "
             "BuscarCanhotoPorChaveNFe, SolicitarCancelamentoDoPedido, EnvioNFeColeta, "
             "BuscarNotasPorNumeroCarga, EnviarXMLNotaFiscal, VincularNotaFiscal"},
    {"ICTe", "BuscarAverbacaoCTes, BuscarCTes, BuscarCTesTk, BuscarCTesPorCarga, BuscarCTesPorOcorrencia, "
             "BuscarCTesPorBoleto, BuscarCTesPorPeriodo, BuscarCTesPorPeriodoTk, "
             "BuscarCTesComplementaresAguardandoIntegracao, ConfirmarIntegracaoCTeComplementar, GerarCCe, "
             "EnviarCCe, ConfirmarRecebimentoCancelamentoCTeComplementar, BuscarCTePorProtocolo, "
             "InformarPrevisaoPagamentoCTe, ConfirmarPagamentoCTe, "
             "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta, BuscarTitulosPorPeriodo, "
             "BuscarCTeCanceladoPorProtocolo, ConfirmarConsultaCTeCancelado, BuscarOutrosDocsPorPeriodo, "
             "BuscarFaturaCTes, QuitarTituloCTe, BuscarFaturasCTePorProtocolo, BuscarNotaFiscal, "
             "BuscarCTesFaturadosPendenteDeIntegracao, ConfirmarIntegracaoCTeFaturado, "
             "VerificarSituacaoCTe, EnviarArquivoXMLCTe, AnularCTe, IntegrarDadosCTesAnteriores, "
             "IntegrarCTesAnteriores, ReemitirCTesRejeitados, RetornarIntegracaoPagamento, "
             "BuscarCTePorChave, EnviarCTeAnterior, EnviarDadosAverbacao, BuscarDadosAverbacao, "
             "SalvarDadosDoMercante, IntegrarDadosCTeAnteriores, RealizarAnulacaoGerencial, EnviarCTe"},
    {"IMDFe", "BuscarMDFes, BuscarMDFesPorCarga, BuscarMDFesPorPeriodo, BuscarMDFePorProtocolo, "
              "SolicitarEncerramentoMDFePorChaveCTe, EnviarArquivoXMLMDFe, ConsultaStatusMDFePorChaveCTe, "
              "SolicitarEmissaoMDFe, BuscarMDFesPorMDFeManual, EnviarMDFeAquaviario, "
              "AtualizarSituacaoMDFeAquaviario"},
    {"ISMP", "InsereSMP, BuscaSMP, BuscaListaSMP, CancelaSMP, InserePontoSMP, FinalizaSMP, "
             "BuscaTiposCarga, BuscaTipoCarga, BuscaSMPPlanoViagem, AtualizaPreSMPCarregamento, "
             "ReprogramaSMP, InserePreSMP"},
    {"SiviraFullWebServiceSoap",
     "sgrImportarProgramacao, sgrAdicionarProgramacao, sgrCancelaProgramacao, "
     "sgrEditarProgramacao, sgrRetornaReservasCliente, Autenticar, ImportarViagem, "
     "ImportarVendedor, ImportarGerente, ImportarSupervisor, ImportarPromotor, ImportarMotorista, "
     "GravarLog, ImportarCliente, ImportarTransportadora, ImportarProduto, "
     "RetornarViagemDevolucao, CancelarViagem, ConsultaIndicadores, ImportarRoteiroViagem, "
     "RetornarAnomalias, RetornarNFsEntregues, RetornarStatusVeiculo, ConsultarPlacaDisponivel, "
     "ImportarViagemFaturada, ImportarViagemPlanejada, CancelarViagemPlanejada"},
    {"SiviraFullWebServiceHttpGet",
     "sgrCancelaProgramacao, sgrRetornaReservasCliente, Autenticar, GravarLog, "
     "RetornarViagemDevolucao, CancelarViagem, RetornarAnomalias, RetornarNFsEntregues, "
     "RetornarStatusVeiculo, ConsultarPlacaDisponivel, CancelarViagemPlanejada"},
    {"SiviraFullWebServiceHttpPost",
     "sgrCancelaProgramacao, sgrRetornaReservasCliente, Autenticar, GravarLog, "
     "RetornarViagemDevolucao, CancelarViagem, RetornarAnomalias, RetornarNFsEntregues, "
     "RetornarStatusVeiculo, ConsultarPlacaDisponivel, CancelarViagemPlanejada"},
    {"WSTransacional", "execute"},
    {"IWS_MDE", "AS_ApplyUpdates, AS_GetRecords, AS_DataRequest, AS_GetProviderNames, AS_GetParams, "
                "AS_RowRequest, AS_Execute, XmlArmazenado, ConsultaNotasDestinadas"},
    {"IWS_CEP", "AS_ApplyUpdates, AS_GetRecords, AS_DataRequest, AS_GetProviderNames, AS_GetParams, "
                "AS_RowRequest, AS_Execute, ConsultaCep, ConsultaEndereco"},
    {"ATMWebSvrPortType",
     "averbaCTe, averbaCTe20, averbaNFe, averbaNFe20, averbaATM, listaErros, AddBackMail"},
    {"LeitorCarnesWS", "xml"},
    {"VisiLog_Rotas_PRO_WSSoap", "getRotas, deletePedidosLote, getRotasPer"},
    {"InvoiceCareServicesSoap", "ObterDadosNFe, ObterListagemNFe"},
};

// Renders an operation in the exact text the tests compare against: name(param:type, ...) with "
// out" or " inout" after those parameters and nothing after In ones. Then comes " ->
// returnName:returnTypeName" unless the return name is empty. For example, AS_Execute has no
// return name, so its text ends at ")".
QString signature(const OperationEntry& op) {
    QStringList params;
    // Parameters keep the order the registry holds them in, so a reordered registration changes
    // the string and fails any comparison built on it.
    for (const ParamEntry& p : op.params)
        params << p.name + u':' + p.typeName +
                      (p.direction == ParamDirection::Out     ? QStringLiteral(" out")
                       : p.direction == ParamDirection::InOut ? QStringLiteral(" inout")
                                                              : QString());
    // The arrow part is appended only when returnName is non-empty, so an empty return type name
    // alone would still print "name:" after the arrow.
    return op.name + u'(' + params.join(QStringLiteral(", ")) + u')' +
           (op.returnName.isEmpty() ? QString()
                                    : QStringLiteral(" -> ") + op.returnName + u':' + op.returnTypeName);
}

// Joins, in the registry's order for the unit, the names of its types of one kind. A type whose
// name differs from its XML name is shown as name=xmlName, e.g.
// "RetornoOfboolean2=RetornoOfboolean". A unit with no type of that kind yields the empty string,
// which the data rows use for "none".
QString typeNames(const QString& unit, TypeKind kind) {
    QStringList result;
    for (const TypeEntry* t : RemClassRegistry::instance().typesOf(unit))
        if (t->kind == kind)
            result << (t->name == t->xmlName ? t->name : t->name + u'=' + t->xmlName);
    return result.join(QStringLiteral(", "));
}

// The elements a contract class offers to messages, as name:type, optional ones marked "?".
class MemberNames : public MemberVisitor {
public:
    // Filled in the order the object's members() visits its elements, one entry per visited
    // element.
    QStringList list;
    // Each overload ignores the value and the object, recording only the member's description, so
    // the list reflects what is offered rather than what is stored.
    void value(TRemotable&, const Member& m, QString&) override { add(m); }
    void value(TRemotable&, const Member& m, int&) override { add(m); }
    void value(TRemotable&, const Member& m, qint64&) override { add(m); }
    void value(TRemotable&, const Member& m, bool&) override { add(m); }
    void objects(TRemotable&, const Member& m, ObjectList&) override { add(m); }

private:
    // Uses the same name:type and "?" format as registeredMembers, so the object's own view and
    // the registry's view can be compared as one string. Here optionality comes from the member's
    // optional() call rather than a field.
    void add(const Member& m) {
        list << m.name + u':' + m.typeName + (m.optional() ? QStringLiteral("?") : QString());
    }
};

// Reads the members the registry recorded for one class of one unit, in recorded order.
QStringList registeredMembers(const QString& unit, const QString& className) {
    QStringList result;
    const TypeEntry* t = RemClassRegistry::instance().find(unit, className);
    // When the class is not registered, the loop runs over an empty list, so the result is empty
    // instead of dereferencing null. A caller then sees a mismatch rather than a crash.
    for (const MemberEntry& m : t ? t->members : QList<MemberEntry>())
        result << m.name + u':' + m.typeName + (m.optional ? QStringLiteral("?") : QString());
    return result;
}

} // namespace

// QTest runs the private slots in declaration order, and each _data slot runs just before its
// test. Registry-wide checks and the WSDL rows therefore see the module's interfaces before the
// last two tests add their own.
class TestSoapRegistrations : public QObject {
    Q_OBJECT

private slots:
    void interfacesAreRegisteredAsTheServicesPublishThem_data();
    void interfacesAreRegisteredAsTheServicesPublishThem();
    void everyOperationHasItsLeadingArguments_data();
    void everyOperationHasItsLeadingArguments();
    void operationsGivenWholeHaveTheirArguments();
    void unitsRegisterTheTypesNamedForThem_data();
    void unitsRegisterTheTypesNamedForThem();
    void classesOfferTheRegisteredElements_data();
    void classesOfferTheRegisteredElements();
    void aUnitRegistersItsInterfaceThenOperationsThenTypes();
    // Relies on each unit having been initialised exactly once at load, so it must not follow
    // anything else that calls registerAll.
    void aRepeatedInitialisationRegistersNothing();
    void aFaultyDescriptionSaysWhereAndRegistersNothingOfTheLine();
    // Its rows are built from the interface names registered when it runs, which is after the
    // faulty-description test and before the two tests that register extra interfaces.
    void wsdl2hReadsTheWsdlOfEveryInterface_data();
    void wsdl2hReadsTheWsdlOfEveryInterface();
    // These register interfaces of their own, after the module's are checked.
    void aWordWithAnEqualsSignIsAnOptionOnlyByItsKey();
    void aUnitThatFailsDoesNotStopTheOthers();
};

// One row per published interface. The row tag is the interface name, and the test reads it back
// with currentDataTag, so each tag must match the registered name exactly.
void TestSoapRegistrations::interfacesAreRegisteredAsTheServicesPublishThem_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("nameSpace");
    // The style is stored as an int in the row and compared as an int, so the column and the
    // comparison stay plain integers.
    const auto row = [](const char* interface, const char* unit, InvokeStyle style, const char* encoding,
                        const char* action, const char* nameSpace) {
        QTest::newRow(interface) << unit << int(style) << encoding << action << nameSpace;
    };
    // Shared namespace values, used both as the namespace and as the prefix of several SOAP action
    // templates.
    const char* tempuri = "http://tempuri.org/";
    const char* ravex = "http://ravex.invalid/SiviraFullWebService/";
    // The action is a template. "%operationName%" is later replaced by each operation's name, as
    // soapActionOf is shown doing in a later test.
    row("ICargas", "WSCargas", InvokeStyle::Document, "utf-8", "http://tempuri.org/ICargas/%operationName%",
        tempuri);
    row("INFe", "WSNFe", InvokeStyle::Document, "utf-8", "http://tempuri.org/INFe/%operationName%", tempuri);
    row("ICTe", "WSCTe", InvokeStyle::Document, "utf-8", "http://tempuri.org/ICTe/%operationName%", tempuri);
    row("IMDFe", "WSMDFe", InvokeStyle::Document, "utf-8", "http://tempuri.org/IMDFe/%operationName%",
        tempuri);
    row("ISMP", "ApisulLog", InvokeStyle::Document, "utf-8", "http://tempuri.org/ISMP/%operationName%",
        tempuri);
    row("SiviraFullWebServiceSoap", "WSIntegracaoRavex", InvokeStyle::Document, "utf-8",
        "http://ravex.invalid/SiviraFullWebService/%operationName%", ravex);
    // The HTTP GET and POST bindings of the same unit expect an empty encoding and an empty
    // action.
    row("SiviraFullWebServiceHttpGet", "WSIntegracaoRavex", InvokeStyle::HttpGet, "", "", ravex);
    row("SiviraFullWebServiceHttpPost", "WSIntegracaoRavex", InvokeStyle::HttpPost, "", "", ravex);
    // A document-style interface with neither encoding nor action, so both are expected as empty
    // strings.
    row("WSTransacional", "WS_PamCard", InvokeStyle::Document, "", "", "http://pamcard.invalid/");
    row("IWS_MDE", "WS_MDE", InvokeStyle::Rpc, "utf-8", "urn:WS_MDEIntf-IWS_MDE#%operationName%",
        "urn:WS_MDEIntf-IWS_MDE");
    row("IWS_CEP", "WS_CEP", InvokeStyle::Rpc, "utf-8", "urn:WS_CEPIntf-IWS_CEP#%operationName%",
        "urn:WS_CEPIntf-IWS_CEP");
    // Encodings are compared as exact strings, so "ISO-8859-1", "UTF-8" and "utf-8" are each
    // checked for what the registration says.
    row("ATMWebSvrPortType", "U_AverbacaoSeguroATM", InvokeStyle::Rpc, "ISO-8859-1",
        "urn:ATMWebSvr#%operationName%", "urn:ATMWebSvr");
    row("LeitorCarnesWS", "WSIntegracaoSafeTrace", InvokeStyle::Document, "UTF-8", "",
        "http://safetrace.invalid/");
    row("VisiLog_Rotas_PRO_WSSoap", "U_RoterizacaoVisilogWS", InvokeStyle::Document, "utf-8",
        "http://tempuri.org/%operationName%", tempuri);
    row("InvoiceCareServicesSoap", "InvoiceCareServices1", InvokeStyle::Document, "utf-8",
        "http://tempuri.org/%operationName%", tempuri);
}

// Checks one interface's binding settings, the naming of every operation's return, and the exact
// order of its operations.
void TestSoapRegistrations::interfacesAreRegisteredAsTheServicesPublishThem() {
    QFETCH(QString, unit);
    QFETCH(int, style);
    QFETCH(QString, encoding);
    QFETCH(QString, action);
    QFETCH(QString, nameSpace);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // find returns null for an unknown name, and the QVERIFY below ends the test before that
    // pointer is used.
    const InterfaceEntry* e = InvRegistry::instance().find(name);
    QVERIFY(e);
    QCOMPARE(e->unit, unit);
    // Compared as ints because the data column holds the style as an int.
    QCOMPARE(int(e->style), style);
    QCOMPARE(e->encoding, encoding);
    QCOMPARE(e->soapAction, action);
    QCOMPARE(e->nameSpace, nameSpace);

    // Collects operation names in registry order while checking each operation's return name on
    // the way.
    QStringList operations;
    for (const OperationEntry& op : e->operations) {
        operations << op.name;
        // The return name rule is: "execute" returns "return", "AS_Execute" has no return at all,
        // and every other operation returns "<name>Result", e.g. "BuscarCarga" gives
        // "BuscarCargaResult".
        const QString returnName = op.name == u"execute"      ? QStringLiteral("return")
                                   : op.name == u"AS_Execute" ? QString()
                                                              : op.name + QStringLiteral("Result");
        QCOMPARE(op.returnName, returnName);
    }
    // QStringList equality is order-sensitive, so the operations must be registered in the
    // published order as well as under the published names.
    QCOMPARE(operations, names(publishedOperations.at(name)));
}

// Interfaces whose every operation starts with the same arguments, written in signature's
// name:type form and separated by ", ".
void TestSoapRegistrations::everyOperationHasItsLeadingArguments_data() {
    QTest::addColumn<QString>("leading");
    QTest::newRow("ISMP") << "token:int";
    QTest::newRow("SiviraFullWebServiceSoap") << "Login:string, Senha:string";
    QTest::newRow("SiviraFullWebServiceHttpGet") << "Login:string, Senha:string";
    QTest::newRow("SiviraFullWebServiceHttpPost") << "Login:string, Senha:string";
    QTest::newRow("ATMWebSvrPortType") << "usuario:string, senha:string, codatm:string";
    QTest::newRow("VisiLog_Rotas_PRO_WSSoap") << "SeacAut:string, Lote:string";
}

// Renders each operation of the tagged interface and requires the text right after "(" to begin
// with the expected leading arguments.
void TestSoapRegistrations::everyOperationHasItsLeadingArguments() {
    QFETCH(QString, leading);
    const InterfaceEntry& e = InvRegistry::instance().get(QString::fromLatin1(QTest::currentDataTag()));
    for (const OperationEntry& op : e.operations) {
        const QString s = signature(op);
        // An operation with no parameters renders as "Name()", so it fails for any non-empty
        // leading text. The signature is printed on failure.
        QVERIFY2(s.startsWith(op.name + u'(' + leading), qPrintable(s));
    }
}

// Operations whose full signatures are pinned, including directions and return, where a
// leading-argument check would say too little.
void TestSoapRegistrations::operationsGivenWholeHaveTheirArguments() {
    const std::pair<const char*, const char*> expected[] = {
        {"WSTransacional", "execute(arg0:requestTO) -> return:responseTO"},
        {"IWS_MDE", "XmlArmazenado(grupo:string, chave:string) -> XmlArmazenadoResult:base64Binary"},
        {"IWS_MDE",
         "ConsultaNotasDestinadas(grupo:string, cnpj:string, datainicial:string, datafinal:string, "
         "limit:string, customwhere:string) -> ConsultaNotasDestinadasResult:NFeStructArray"},
        {"IWS_MDE", "AS_ApplyUpdates(ProviderName:string, Delta:anyType, MaxErrors:int, ErrorCount:int out, "
                    "OwnerData:anyType inout) -> AS_ApplyUpdatesResult:anyType"},
        {"IWS_CEP",
         "ConsultaCep(pHashAut:string, cep:string, pInfo:string) -> ConsultaCepResult:CepStructArray"},
        {"IWS_CEP", "ConsultaEndereco(pHashAut:string, endereco:string, bairro:string, nome_munic:string, "
                    "uf:string, limit:string, pInfo:string) -> ConsultaEnderecoResult:CepStructArray"},
        {"IWS_CEP", "AS_Execute(ProviderName:string, CommandText:string, Params:anyType inout, "
                    "OwnerData:anyType inout)"},
        {"LeitorCarnesWS", "xml(xml:string, codigoEmpresa:string, senha:string) -> xmlResult:string"},
        {"VisiLog_Rotas_PRO_WSSoap", "getRotasPer(SeacAut:string, Lote:string) -> getRotasPerResult:string"},
        {"InvoiceCareServicesSoap", "ObterDadosNFe(userName:string, Password:string, chaveNFe:string) -> "
                                    "ObterDadosNFeResult:ObterDadosNFeResult"},
        {"InvoiceCareServicesSoap", "ObterListagemNFe(userName:string, Password:string, tipoNfe:string, "
                                    "PeriodoMesAno:string) -> ObterListagemNFeResult:ObterListagemNFeResult"},
    };
    for (const auto& [interface, expectedSignature] : expected) {
        const QString s = QString::fromLatin1(expectedSignature);
        // The operation is looked up by the text before the first "(", e.g.
        // "execute(arg0:requestTO) -> ..." gives "execute".
        const OperationEntry* op = InvRegistry::instance().get(interface).operation(s.section(u'(', 0, 0));
        // A missing operation stops here with the expected signature as the message, before the
        // null pointer is dereferenced.
        QVERIFY2(op, expectedSignature);
        // Whole-string comparison, so parameter order, each " out" or " inout" suffix, and the
        // return's name and type must all match.
        QCOMPARE(signature(*op), s);
    }
}

// Per unit, the expected classes, arrays and string types as typeNames renders them. Each row's
// tag is the unit name.
void TestSoapRegistrations::unitsRegisterTheTypesNamedForThem_data() {
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("arrays");
    QTest::addColumn<QString>("strings");
    // The three envelope classes that each of the four units below registers under its own unit.
    // Two of them carry a name that differs from their XML name.
    const char* envelopes = "Protocolos, RetornoOfboolean2=RetornoOfboolean, PaginacaoOfint2=PaginacaoOfint";
    for (const char* unit : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"})
        QTest::newRow(unit) << envelopes << "ArrayOfint"
                            << "";
    QTest::newRow("WS_PamCard") << "requestTO, fieldTO"
                                << "responseTO"
                                << "";
    QTest::newRow("WS_MDE") << "NFeStruct"
                            << "NFeStructArray"
                            << "";
    QTest::newRow("WS_CEP") << "CepStruct"
                            << "CepStructArray"
                            << "";
    // This unit registers only string types, named like the result types in its operation
    // signatures.
    QTest::newRow("InvoiceCareServices1") << ""
                                          << ""
                                          << "ObterDadosNFeResult, ObterListagemNFeResult";
    // Units that register no types at all expect an empty string in every column.
    for (const char* unit : {"ApisulLog", "WSIntegracaoRavex", "U_AverbacaoSeguroATM",
                             "WSIntegracaoSafeTrace", "U_RoterizacaoVisilogWS"})
        QTest::newRow(unit) << ""
                            << ""
                            << "";
}

// Also requires that no unit registers any enumeration.
void TestSoapRegistrations::unitsRegisterTheTypesNamedForThem() {
    QFETCH(QString, classes);
    QFETCH(QString, arrays);
    QFETCH(QString, strings);
    const QString unit = QString::fromLatin1(QTest::currentDataTag());
    QCOMPARE(typeNames(unit, TypeKind::Class), classes);
    QCOMPARE(typeNames(unit, TypeKind::Array), arrays);
    QCOMPARE(typeNames(unit, TypeKind::String), strings);
    QCOMPARE(typeNames(unit, TypeKind::Enumeration), QString());
}

// Row tags are "<unit> <class>", and the test splits the class name back out of the tag. A "?"
// after a member marks it optional.
void TestSoapRegistrations::classesOfferTheRegisteredElements_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("members");
    const char* sgt = "http://schemas.datacontract.org/2004/07/SGT.WebService";
    // Each of the four units gets its own rows, because each registers its own copy of the
    // envelope classes and namespace.
    for (const char* unit : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"}) {
        QTest::addRow("%s RetornoOfboolean2", unit)
            << unit << sgt
            << "Status:boolean?, Mensagem:string?, CodigoMensagem:int?, DataRetorno:string?, Objeto:boolean?";
        QTest::addRow("%s PaginacaoOfint2", unit)
            << unit << sgt << "Itens:ArrayOfint?, NumeroTotalDeRegistro:int?";
        QTest::addRow("%s Protocolos", unit) << unit << sgt << "Protocolo:long?";
    }
    QTest::newRow("WS_PamCard requestTO") << "WS_PamCard"
                                          << "http://pamcard.invalid/"
                                          << "context:string?, fields:responseTO?";
    QTest::newRow("WS_PamCard fieldTO") << "WS_PamCard"
                                        << "http://pamcard.invalid/"
                                        << "key:string?, value:string?";
    // These members carry no "?", so both the object and the registry must report them as not
    // optional.
    QTest::newRow("WS_MDE NFeStruct")
        << "WS_MDE"
        << "urn:WS_MDEIntf"
        << "chave:string, situacao:string, serie:string, dtautorizacao:string, dtemissao:string, "
           "dtcancelamento:string, docdestinatario:string, nomedestinatario:string, cnpj:string, nnf:int, "
           "codnf:int, xmldestinatario:string, eventos:int, email:string";
    QTest::newRow("WS_CEP CepStruct") << "WS_CEP"
                                      << "urn:ActionWebService"
                                      << "cod_munic:string, cep:string, endereco:string, uf:string, "
                                         "nome_munic:string, bairro:string";
}

// Checks that a contract object offers exactly the registered members, in the same order and
// optionality, and that its class is registered under the expected namespace.
void TestSoapRegistrations::classesOfferTheRegisteredElements() {
    QFETCH(QString, unit);
    QFETCH(QString, nameSpace);
    QFETCH(QString, members);
    // Takes everything after the first space of the tag, e.g. "WSCargas Protocolos" gives
    // "Protocolos".
    const QString className = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 1);
    // Builds a fresh object of each contract class on demand. at() throws for a tag whose class is
    // not listed here.
    const std::map<QString, std::function<std::unique_ptr<TRemotable>()>> classes{
        {"RetornoOfboolean2", [] { return std::make_unique<contracts::RetornoOfboolean2>(); }},
        {"PaginacaoOfint2", [] { return std::make_unique<contracts::PaginacaoOfint2>(); }},
        {"Protocolos", [] { return std::make_unique<contracts::Protocolos>(); }},
        {"requestTO", [] { return std::make_unique<contracts::requestTO>(); }},
        {"fieldTO", [] { return std::make_unique<contracts::fieldTO>(); }},
        {"NFeStruct", [] { return std::make_unique<contracts::NFeStruct>(); }},
        {"CepStruct", [] { return std::make_unique<contracts::CepStruct>(); }},
    };
    const auto object = classes.at(className)();
    // The object must report the same class name the registry is queried with.
    QCOMPARE(object->className(), className);
    MemberNames offered;
    // members() calls the visitor overload matching each element, in the object's own order.
    object->members(offered);
    // Both sides are compared with one expected string, so the object and the registry must agree
    // with each other as well as with the data.
    QCOMPARE(offered.list.join(QStringLiteral(", ")), members);
    QCOMPARE(registeredMembers(unit, className).join(QStringLiteral(", ")), members);
    // The result of find is not checked here. If the class were missing, the previous comparison
    // would already have failed on an empty member list, since no row expects one.
    QCOMPARE(RemClassRegistry::instance().find(unit, className)->nameSpace, nameSpace);
}

// Interface, then its operations with their parameters, then the types, then
// the external property names.
void TestSoapRegistrations::aUnitRegistersItsInterfaceThenOperationsThenTypes() {
    // lastOperation carries over across all interfaces, operations and parameters of the unit, so
    // every one of them must have a strictly higher sequence than the one registered before it.
    // For example, an operation's parameters must come after the operation and before the next
    // operation.
    for (const QString& unit : contracts::ContractUnits::names()) {
        int lastOperation = 0;
        for (const InterfaceEntry* e : InvRegistry::instance().interfacesOf(unit)) {
            QVERIFY2(e->sequence > lastOperation, qPrintable(e->name));
            lastOperation = e->sequence;
            for (const OperationEntry& op : e->operations) {
                QVERIFY2(op.sequence > lastOperation, qPrintable(op.name));
                lastOperation = op.sequence;
                for (const ParamEntry& p : op.params) {
                    QVERIFY2(p.sequence > lastOperation, qPrintable(op.name + u'.' + p.name));
                    lastOperation = p.sequence;
                }
            }
        }
        // A unit that registers no interface leaves lastOperation at 0 and fails here.
        QVERIFY2(lastOperation > 0, qPrintable(unit));
        // Types start from the last interface-side sequence, so every type must come after every
        // parameter of the unit.
        int lastType = lastOperation;
        for (const TypeEntry* t : RemClassRegistry::instance().typesOf(unit)) {
            QVERIFY2(t->sequence > lastType, qPrintable(t->name));
            lastType = t->sequence;
        }
        // External properties are checked only against the last type, since lastType does not move
        // in this loop. Their order among themselves is not checked.
        for (const ExternalPropertyEntry* p : RemClassRegistry::instance().externalPropertiesOf(unit))
            QVERIFY2(p->sequence > lastType, qPrintable(p->className + u'.' + p->propertyName));
    }
}

// Flattens what is registered into comparable strings: each interface's operation signatures, then
// each unit's types and external property names, all in registry order.
void TestSoapRegistrations::aRepeatedInitialisationRegistersNothing() {
    const auto snapshot = [] {
        QStringList entries;
        for (const QString& name : InvRegistry::instance().interfaceNames())
            for (const OperationEntry& op : InvRegistry::instance().get(name).operations)
                entries << name + u'.' + signature(op);
        for (const QString& unit : contracts::ContractUnits::names()) {
            for (const TypeEntry* t : RemClassRegistry::instance().typesOf(unit))
                entries << unit + u'.' + t->name;
            for (const ExternalPropertyEntry* p : RemClassRegistry::instance().externalPropertiesOf(unit))
                entries << unit + u'.' + p->className + u'.' + p->propertyName;
        }
        return entries;
    };
    // Each unit must have run its initialisation exactly once while the library loaded, before
    // anything in this test touches it.
    for (const QString& unit : contracts::ContractUnits::names())
        QCOMPARE(contracts::ContractUnits::initialisations(unit), 1); // while the library loaded
    const QStringList before = snapshot();
    // 311 entries. The 25 types are 4 units × 4 types (three envelope classes and ArrayOfint),
    // plus 3, 2, 2 and 2 for the other units with types, as the type rows list them.
    QCOMPARE(before.size(), 281 + 25 + 5); // operations, types, external property names

    // Runs every unit's initialisation again on a registry that already holds everything.
    contracts::ContractUnits::registerAll();

    // The count rises to 2, so the second initialisation did run. The unchanged snapshot then
    // shows it added and reordered nothing.
    for (const QString& unit : contracts::ContractUnits::names())
        QCOMPARE(contracts::ContractUnits::initialisations(unit), 2);
    QCOMPARE(snapshot(), before);
}

void TestSoapRegistrations::aFaultyDescriptionSaysWhereAndRegistersNothingOfTheLine() {
    const std::pair<const char*, const char*> cases[] = {
        {"namespace x urn:x\ninterfaze IFalha x\n", "Teste, linha 2: palavra desconhecida: interfaze"},
        {"operation Solta\n", "Teste, linha 1: operação fora de uma interface"},
        {"# a unit cannot take another's interface\ninterface ICargas urn:x\noperation Outra\n",
         "Teste, linha 3: Interface ICargas já registrada"},
        {"class Falha urn:x\nmember Status\n", "Teste, linha 2: member sem tipo"},
        {"member Solto string\n", "Teste, linha 1: membro fora de uma classe"},
        {"namespace x urn:x\ninterface IOpcao x\noperation Consultar reslt=string\n",
         "Teste, linha 3: opção desconhecida em operation: reslt"},
        {"array ArrayOfx urn:x x itme=x\n", "Teste, linha 1: opção desconhecida em array: itme"},
    };
    for (const auto& [description, message] : cases) {
        // registerUnit must throw platform::Error. If it returns normally, the test fails and
        // names the description.
        try {
            ContractDescription::registerUnit(QStringLiteral("Teste"), QString::fromUtf8(description));
            QFAIL(description);
        } catch (const platform::Error& e) {
            // The message is built from UTF-8 because the expected texts contain accented
            // characters.
            QCOMPARE(e.message(), QString::fromUtf8(message));
        }
    }
    // The interface line that failed in the first case left no interface behind.
    QVERIFY(!InvRegistry::instance().find(QStringLiteral("IFalha")));
    // ICargas still has its 101 operations and no "Outra", so another unit naming an already
    // registered interface appended nothing to it.
    QCOMPARE(InvRegistry::instance().get(QStringLiteral("ICargas")).operations.size(), 101);
    QVERIFY(!InvRegistry::instance().get(QStringLiteral("ICargas")).operation(QStringLiteral("Outra")));
}

// One row per interface registered when this data function runs. The row tag and the value are
// both the interface name.
void TestSoapRegistrations::wsdl2hReadsTheWsdlOfEveryInterface_data() {
    QTest::addColumn<QString>("interface");
    for (const QString& name : InvRegistry::instance().interfaceNames())
        QTest::newRow(qPrintable(name)) << name;
}

// gSOAP names an operation's call after it and every type after its XML name
// (with "_USCORE" for "_"), prefixed by its namespace's short name.
void TestSoapRegistrations::wsdl2hReadsTheWsdlOfEveryInterface() {
    QFETCH(QString, interface);
    // Looks wsdl2h up on PATH. When it is absent, the test fails rather than being skipped.
    const QString wsdl2h = QStandardPaths::findExecutable(QStringLiteral("wsdl2h"));
    QVERIFY2(!wsdl2h.isEmpty(), "wsdl2h (Debian gsoap) is not installed");
    // The temporary directory and the files written into it are removed when the test function
    // returns.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("service.wsdl")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(WsdlWriter::write(interface));
    // Closing flushes the written WSDL before wsdl2h reads it from disk.
    file.close();

    const InterfaceEntry& e = InvRegistry::instance().get(interface);
    // Only the HTTP GET and POST styles add the "-R" option. Every interface otherwise runs as "-o
    // service.h service.wsdl" inside the temporary directory.
    const bool http = e.style == InvokeStyle::HttpGet || e.style == InvokeStyle::HttpPost;
    QProcess run;
    run.setWorkingDirectory(dir.path());
    // Merging stdout and stderr puts all of wsdl2h's output into one log, which is searched and
    // printed below.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(wsdl2h, QStringList{QStringLiteral("-o"), QStringLiteral("service.h")}
                          << (http ? QStringList{QStringLiteral("-R")} : QStringList())
                          << QStringLiteral("service.wsdl"));
    // Waits up to 60 seconds. This returns false on a timeout and also when the process could not
    // start.
    QVERIFY(run.waitForFinished(60000));
    const QString log = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitCode() == 0, qPrintable(log));
    // Any case-insensitive occurrence of "error" or "warning" anywhere in the log fails the test,
    // even with a zero exit code.
    QVERIFY2(!log.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("warning"), Qt::CaseInsensitive), qPrintable(log));

    QFile headerFile(dir.filePath(QStringLiteral("service.h")));
    QVERIFY(headerFile.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(headerFile.readAll());
    // Replaces every "_" with "_USCORE", e.g. "AS_Execute" becomes "AS_USCOREExecute".
    const auto gsoapName = [](QString name) { return name.replace(u'_', QStringLiteral("_USCORE")); };
    // Matches header lines that are exactly "int <name>(", taking each line separately through the
    // multiline option. These are counted as the generated calls.
    const QRegularExpression call(QStringLiteral(R"(^int (\w+)\($)"), QRegularExpression::MultilineOption);
    QStringList calls;
    for (const auto& m : call.globalMatch(header))
        calls << m.captured(1);
    // The header must hold exactly as many such calls as the interface has operations.
    QCOMPARE(calls.size(), e.operations.size());
    for (const OperationEntry& op : e.operations) {
        // Accepts the message name with an optional "<prefix>__" in front and an optional
        // "Response" after, so the operation's message name must appear among the calls in one of
        // those forms.
        const QRegularExpression named(
            QStringLiteral("^(\\w*__)?%1(Response)?$").arg(gsoapName(op.messageName())));
        // QStringList::indexOf with a regular expression looks for an exact match of a whole entry
        // and returns -1 when none matches.
        QVERIFY2(calls.indexOf(named) >= 0, qPrintable(op.name));
    }
    // Every type of the interface's unit is checked, so interfaces sharing a unit must each
    // declare all of that unit's types in their own WSDL.
    for (const TypeEntry* t : RemClassRegistry::instance().typesOf(e.unit)) {
        // String types are expected as typedefs ending in the type's name. Every other kind is
        // expected as a class or struct declaration of that name.
        const QString pattern = t->kind == TypeKind::String
                                    ? QStringLiteral(R"(^typedef .* (\w+__)?%1;)")
                                    : QStringLiteral(R"(^(class|struct) (\w+__)?%1\b)");
        const QRegularExpression declared(pattern.arg(gsoapName(t->xmlName)),
                                          QRegularExpression::MultilineOption);
        QVERIFY2(declared.match(header).hasMatch(), qPrintable(t->xmlName));
    }
}

// A SOAP action or a namespace may hold "=": only an option's key makes a word an option.
void TestSoapRegistrations::aWordWithAnEqualsSignIsAnOptionOnlyByItsKey() {
    // Registers a one-interface unit inline. The namespace and the action both contain "=", but
    // the only option is "result=", whose key is known.
    ContractDescription::registerUnit(QStringLiteral("TesteAcao"),
                                      QStringLiteral("interface IAcao urn:acao?v=1\n"
                                                     "style document\n"
                                                     "action http://h/Servico.asmx?op=%operationName%\n"
                                                     "operation Consultar result=string\n"));
    const InterfaceEntry& e = InvRegistry::instance().get(QStringLiteral("IAcao"));
    // The whole word, including "?v=1", is kept as the namespace instead of being parsed as an
    // option.
    QCOMPARE(e.nameSpace, QStringLiteral("urn:acao?v=1"));
    // soapActionOf substitutes the operation name for "%operationName%" in the stored action.
    QCOMPARE(e.soapActionOf(QStringLiteral("Consultar")),
             QStringLiteral("http://h/Servico.asmx?op=Consultar"));
    // The "result=string" option became the operation's return type.
    QCOMPARE(e.operation(QStringLiteral("Consultar"))->returnTypeName, QStringLiteral("string"));
}

// Each unit registers on its own; one that fails stays unregistered and is reported.
void TestSoapRegistrations::aUnitThatFailsDoesNotStopTheOthers() {
    using contracts::ContractUnits;
    // Registers each named unit on its own and returns one message per unit that failed, in the
    // order given. Units that register leave no entry.
    const QStringList failures = ContractUnits::registerUnits(
        {QStringLiteral("TesteFalha"), QStringLiteral("TesteAusente"), QStringLiteral("TesteAvulso")});
    // One unit's description fails on its second line. Another has no description file, which is
    // reported rather than thrown.
    QCOMPARE(failures, (QStringList{"TesteFalha, linha 2: operação fora de uma interface",
                                    "Descrição TesteAusente.contract não encontrada"}));
    // The unit listed after the two failures still registered its interface.
    QVERIFY(InvRegistry::instance().find(QStringLiteral("IAvulso")));
    // Initialisation counts stay 0 for units that failed and reach 1 for the one that registered.
    QCOMPARE(ContractUnits::initialisations(QStringLiteral("TesteFalha")), 0);
    QCOMPARE(ContractUnits::initialisations(QStringLiteral("TesteAusente")), 0);
    QCOMPARE(ContractUnits::initialisations(QStringLiteral("TesteAvulso")), 1);
}

QTEST_GUILESS_MAIN(TestSoapRegistrations)
#include "tst_soap_registrations.moc"
