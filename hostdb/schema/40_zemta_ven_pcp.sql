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

-- Entry lots (boxes), as far as printing and undoing a label touch them.
CREATE TABLE zemta_pcp.lote_entrada (
  id_lote_entrada     numeric(12) NOT NULL,
  numero_caixa        varchar(30),
  sequencial_produto  numeric(10),
  data_producao       oracle.date,
  peso                numeric(15,4),
  segunda_via         numeric(1) NOT NULL DEFAULT 0,
  reprocessamento     numeric(1) NOT NULL DEFAULT 0,
  cancelado           numeric(1) NOT NULL DEFAULT 0,
  id_lote_anterior    numeric(12),
  codigo_almoxarifado numeric(6),
  nome_terminal       varchar(60),
  CONSTRAINT pk_lote_entrada PRIMARY KEY (id_lote_entrada)
);
CREATE INDEX ix_lote_entrada_numero_caixa ON zemta_pcp.lote_entrada (numero_caixa);

CREATE TABLE zemta_pcp.segunda_via (
  id_segunda_via         bigint GENERATED ALWAYS AS IDENTITY,
  id_lote_entrada        numeric(12),
  id_motivo_segunda_via  numeric(6),
  estacao                varchar(60),
  data_criacao           oracle.date DEFAULT oracompat.sysdate(),
  CONSTRAINT pk_segunda_via PRIMARY KEY (id_segunda_via)
);

-- Shelf positions and the lot ledger, as far as undoing a label touches them.
CREATE TABLE zemta_pcp.item_prateleira (
  id_item_prateleira numeric(12) NOT NULL,
  id_prateleira      numeric(10) NOT NULL,
  ordem              numeric(6) NOT NULL,
  id_lote_entrada    numeric(12),
  CONSTRAINT pk_item_prateleira PRIMARY KEY (id_item_prateleira)
);
CREATE INDEX ix_item_prateleira_lote ON zemta_pcp.item_prateleira (id_lote_entrada);

CREATE TABLE zemta_pcp.conta_corrente_lote (
  id_conta_corrente_lote numeric(12) NOT NULL,
  id_lote_entrada        numeric(12) NOT NULL,
  data_criacao           oracle.date NOT NULL,
  CONSTRAINT pk_conta_corrente_lote PRIMARY KEY (id_conta_corrente_lote)
);
CREATE INDEX ix_conta_corrente_lote_lote ON zemta_pcp.conta_corrente_lote (id_lote_entrada, data_criacao);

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
  CONSTRAINT pk_registro_abate PRIMARY KEY (id_registro_abate)
);
CREATE INDEX ix_registro_abate_cracha ON zemta_pec.registro_abate (substr(cracha, 1, 4), data_abate, codigo_empresa);

CREATE SEQUENCE zemta_pcp.sq_numero_caixa;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE zemta_pcp.sq_producao_automatica;
