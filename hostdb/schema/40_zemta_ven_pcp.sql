-- Schemas ZEMTA_VEN (label layouts), ZEMTA_PCP and ZEMTA_PEC (production).
CREATE SCHEMA zemta_ven;
CREATE SCHEMA "zemta_ven$pkg_layout_exp";
CREATE SCHEMA zemta_pcp;
CREATE SCHEMA zemta_pec;

CREATE TABLE zemta_ven.layout_exp (
  id_layout_exp   numeric(10) NOT NULL,
  id_idioma       numeric(2) NOT NULL DEFAULT 1,
  ativo           numeric(1) NOT NULL DEFAULT 1,
  descricao       varchar(100) NOT NULL,
  sql             text,
  data_utilizacao oracle.date,
  prefixo         varchar(20),
  extensao        varchar(10),
  tipo            varchar(1),
  novo_layout     numeric(1),                 -- 1 = ZPL template; NULL reads 0
  layout_etiqueta        text,                -- ZPL at 203 dpi
  layout_etiqueta_300dpi text,
  layout_etiqueta_600dpi text,
  CONSTRAINT pk_layout_exp PRIMARY KEY (id_layout_exp)
);

-- Records (lines) and fields of an export layout.
CREATE TABLE zemta_ven.layout_exp_registro (
  id_layout_exp_registro numeric(10) NOT NULL,
  id_layout_exp          numeric(10) NOT NULL,
  ordem                  numeric(4) NOT NULL,
  fixo                   numeric(1) NOT NULL DEFAULT 0,  -- 1 = fields filled up to their size
  CONSTRAINT pk_layout_exp_registro PRIMARY KEY (id_layout_exp_registro),
  CONSTRAINT uk_layout_exp_registro UNIQUE (id_layout_exp, ordem),
  CONSTRAINT fk_layout_exp_registro_layout FOREIGN KEY (id_layout_exp) REFERENCES zemta_ven.layout_exp
);

CREATE TABLE zemta_ven.layout_exp_campo (
  id_layout_exp_campo    numeric(10) NOT NULL,
  id_layout_exp_registro numeric(10) NOT NULL,
  ordem                  numeric(4) NOT NULL,
  tipo                   varchar(1) NOT NULL,          -- V column, U column of UTF-16 hex, else constant
  formato                varchar(60),
  tamanho                numeric(4),
  conteudo               varchar(4000),
  nome                   varchar(60),
  elimina_espaco_vazio   numeric(1) NOT NULL DEFAULT 0,
  CONSTRAINT pk_layout_exp_campo PRIMARY KEY (id_layout_exp_campo),
  CONSTRAINT uk_layout_exp_campo UNIQUE (id_layout_exp_registro, ordem),
  CONSTRAINT fk_layout_exp_campo_registro FOREIGN KEY (id_layout_exp_registro) REFERENCES zemta_ven.layout_exp_registro
);

CREATE TABLE zemta_mat.parametro_materiais (
  codigo_empresa         numeric(4) NOT NULL,
  id_layout_etq_material numeric(10),
  -- Blind count: closing a check shows the differences from what the order
  -- still expects; beyond the tolerance (percent) it asks, or refuses when
  -- recusa_divergencia_cega is 1.
  conferencia_cega            numeric(1) NOT NULL DEFAULT 0,
  tolerancia_conferencia_cega numeric(5,2) NOT NULL DEFAULT 0,
  recusa_divergencia_cega     numeric(1) NOT NULL DEFAULT 0,
  CONSTRAINT pk_parametro_materiais PRIMARY KEY (codigo_empresa),
  CONSTRAINT fk_parametro_materiais_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa,
  CONSTRAINT fk_parametro_materiais_layout FOREIGN KEY (id_layout_etq_material) REFERENCES zemta_ven.layout_exp
);

CREATE FUNCTION "zemta_ven$pkg_layout_exp".setar_data_utilizacao(p_id_layout_exp numeric) RETURNS void
LANGUAGE sql AS
$$ UPDATE zemta_ven.layout_exp SET data_utilizacao = oracompat.sysdate() WHERE id_layout_exp = p_id_layout_exp; $$;

-- Labelling stations and production lines.
CREATE TABLE zemta_pcp.parametro_balanca (
  id_parametro_balanca       numeric(10) NOT NULL,
  codigo_empresa             numeric(4) NOT NULL,
  estacao                    varchar(60) NOT NULL,   -- station (computer) name
  resolucao_impressora_zebra varchar(1),             -- 1 = 203, 2 = 300, 3 = 600 dpi
  CONSTRAINT pk_parametro_balanca PRIMARY KEY (id_parametro_balanca),
  CONSTRAINT fk_parametro_balanca_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa
);
CREATE INDEX ix_parametro_balanca_estacao ON zemta_pcp.parametro_balanca (upper(estacao));

CREATE TABLE zemta_pcp.linha_producao (
  id_linha_producao numeric(10) NOT NULL,
  codigo_empresa    numeric(4) NOT NULL,
  descricao         varchar(60) NOT NULL,
  codigo_fabrica    varchar(10),
  tipo_processo     varchar(1),   -- D deboning, M slaughter, T others
  CONSTRAINT pk_linha_producao PRIMARY KEY (id_linha_producao),
  CONSTRAINT fk_linha_producao_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa
);

-- Box numbering per company.
CREATE TABLE zemta_pcp.parametro_numero_etiqueta (
  codigo_empresa       numeric(4) NOT NULL,
  formato_numero_caixa varchar(20),                  -- number format; blank = eight digits
  imprime_empresa      numeric(1) NOT NULL DEFAULT 0,-- 1 = the factory code follows the number
  CONSTRAINT pk_parametro_numero_etiqueta PRIMARY KEY (codigo_empresa),
  CONSTRAINT fk_parametro_numero_etq_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa
);

-- Entry lots (boxes): each label of a production line is one.
CREATE TABLE zemta_pcp.lote_entrada (
  id_lote_entrada           numeric(12) NOT NULL,
  numero_caixa              varchar(30),
  data_producao             oracle.date,
  sequencial_produto        numeric(10),
  peso                      numeric(15,4),
  tipo_movimento            numeric(4),
  especie_movimento         varchar(3),
  id_parametro_lote         numeric(10),
  data_validade             oracle.date,
  quantidade                numeric(8),
  tipo_embalagem            numeric(6),
  tara_total                numeric(15,4),
  reimpressao               numeric(1) NOT NULL DEFAULT 0,
  producao                  numeric(1) NOT NULL DEFAULT 0,
  reprocessamento           numeric(1) NOT NULL DEFAULT 0,
  tara_embalagem            numeric(15,4),
  tara_caixa                numeric(15,4),
  id_tabela_pcp             numeric(10),
  id_item_tabela_pcp        numeric(12),
  id_idioma                 numeric(4),
  data_impressa             oracle.date,
  data_abate                oracle.date,
  data_congelamento         oracle.date,
  id_lote_anterior          numeric(12),
  sexo                      varchar(1),
  codigo_sif                varchar(10),
  id_local_producao         numeric(6),
  id_linha_producao         numeric(10),
  id_ordem_venda            numeric(10),
  sequencial_pedido         numeric(6),
  id_pallet                 numeric(12),
  nome_terminal             varchar(60),
  peso_padrao_real          numeric(15,4),
  id_processo               numeric(10),
  agruparprocesso           varchar(1),
  utiliza_processo_producao numeric(1) NOT NULL DEFAULT 0,
  qtde_vara                 numeric(8),
  tara_total_vara           numeric(15,4),
  peso_recipiente           numeric(15,4),
  id_recipiente_industrial  numeric(10),
  id_recepcao_origem        numeric(12),
  id_rastreio_origem        numeric(12),
  id_item_recepcao_produto  numeric(12),   -- set on the lots of received raw material
  id_item_lote_devolucao    numeric(12),   -- set on returned lots
  segunda_via               numeric(1) NOT NULL DEFAULT 0,
  cancelado                 numeric(1) NOT NULL DEFAULT 0,
  codigo_almoxarifado       numeric(6),
  data_criacao              oracle.date DEFAULT oracompat.sysdate(),
  CONSTRAINT pk_lote_entrada PRIMARY KEY (id_lote_entrada)
);
CREATE INDEX ix_lote_entrada_numero_caixa ON zemta_pcp.lote_entrada (numero_caixa);
-- A production order's output per product, read by the traceability check.
CREATE INDEX ix_lote_entrada_tabela_pcp ON zemta_pcp.lote_entrada (id_tabela_pcp, sequencial_produto)
  INCLUDE (quantidade, peso);
CREATE INDEX ix_lote_entrada_rastreio ON zemta_pcp.lote_entrada (id_rastreio_origem)
  WHERE id_rastreio_origem IS NOT NULL;

CREATE TABLE zemta_pcp.segunda_via (
  id_segunda_via         bigint GENERATED ALWAYS AS IDENTITY,
  id_lote_entrada        numeric(12),
  id_motivo_segunda_via  numeric(6),
  estacao                varchar(60),
  data_criacao           oracle.date DEFAULT oracompat.sysdate(),
  CONSTRAINT pk_segunda_via PRIMARY KEY (id_segunda_via)
);

-- Shelves: of one product, or loose (no product); positions in order.
CREATE TABLE zemta_pcp.prateleira (
  id_prateleira      numeric(10) NOT NULL,
  numero_prateleira  numeric(6) NOT NULL,
  sequencial_produto numeric(10),
  corredor           varchar(10) NOT NULL,
  CONSTRAINT pk_prateleira PRIMARY KEY (id_prateleira)
);
CREATE INDEX ix_prateleira_produto ON zemta_pcp.prateleira (sequencial_produto);

CREATE TABLE zemta_pcp.item_prateleira (
  id_item_prateleira numeric(12) NOT NULL,
  id_prateleira      numeric(10) NOT NULL,
  ordem              numeric(6) NOT NULL,
  id_lote_entrada    numeric(12),
  CONSTRAINT pk_item_prateleira PRIMARY KEY (id_item_prateleira),
  CONSTRAINT uk_item_prateleira UNIQUE (id_prateleira, ordem),
  CONSTRAINT fk_item_prateleira_prateleira FOREIGN KEY (id_prateleira) REFERENCES zemta_pcp.prateleira,
  CONSTRAINT fk_item_prateleira_lote FOREIGN KEY (id_lote_entrada)
    REFERENCES zemta_pcp.lote_entrada ON DELETE SET NULL
);
CREATE INDEX ix_item_prateleira_lote ON zemta_pcp.item_prateleira (id_lote_entrada);

-- Stock ledger of the lots.
CREATE TABLE zemta_pcp.conta_corrente_lote (
  id_conta_corrente_lote numeric(12) NOT NULL,
  id_lote_entrada        numeric(12) NOT NULL,
  id_documento           numeric(12),
  tipo_documento         varchar(3),
  id_ordem_venda         numeric(10),
  sequencial_pedido      numeric(6),
  id_nota                numeric(12),
  sequencial_produto     numeric(10),
  codigo_almoxarifado    numeric(6),
  numero_caixa           varchar(30),
  data_producao          oracle.date,
  peso                   numeric(15,4),
  id_lote_origem         numeric(12),
  tipo_movimento         numeric(4),
  especie_movimento      varchar(3),
  observacao             varchar(200),
  entrada_saida          varchar(1),   -- E entry, S exit
  quantidade             numeric(8),
  data_criacao           oracle.date NOT NULL,
  CONSTRAINT pk_conta_corrente_lote PRIMARY KEY (id_conta_corrente_lote)
);
CREATE INDEX ix_conta_corrente_lote_lote ON zemta_pcp.conta_corrente_lote (id_lote_entrada, data_criacao);
CREATE SEQUENCE zemta_pcp.sq_conta_corrente_lote;

-- Package of the entry lots: its variables v_cancelando_impressao and
-- v_motivo_nao_impressao are set while a lot is deleted because its label was
-- not printed.
CREATE SCHEMA "zemta_pcp$pkg_lote_entrada";

-- Slaughter registrations (schema ZEMTA_PEC).
CREATE TABLE zemta_pec.registro_abate (
  id_registro_abate   bigint GENERATED ALWAYS AS IDENTITY,
  cracha              varchar(20) NOT NULL,
  data_abate          oracle.date NOT NULL,
  codigo_empresa      numeric(4) NOT NULL,
  imprimiu            numeric(1),
  segunda_via         numeric(1),
  usuario_segunda_via varchar(30),
  id_lote_abate       numeric(10),
  id_ordem_venda      numeric(10),   -- sale the carcass is destined to, if any
  CONSTRAINT pk_registro_abate PRIMARY KEY (id_registro_abate)
);
CREATE INDEX ix_registro_abate_cracha ON zemta_pec.registro_abate (substr(cracha, 1, 4), data_abate, codigo_empresa);

CREATE SEQUENCE zemta_pcp.sq_numero_caixa;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE zemta_pcp.sq_producao_automatica;
