-- Schema ZEMTA_MAT: materials, purchasing and the physical check.
CREATE SCHEMA zemta_mat;

CREATE TABLE zemta_mat.fornecedor (
  codigo_fornecedor numeric(8) NOT NULL,
  razao_social      varchar(60) NOT NULL,
  cgc               varchar(18) NOT NULL,     -- CNPJ or CPF as typed, maybe with punctuation
  cgc_matriz        varchar(18),              -- head office's CNPJ; NULL for a head office
  codigo_uf         numeric(2),
  CONSTRAINT pk_fornecedor PRIMARY KEY (codigo_fornecedor)
);
-- Supplier of an access key's issuer: the key carries the CNPJ's digits and
-- letters only, without punctuation.
CREATE INDEX ix_fornecedor_cgc_alfanumerico ON zemta_mat.fornecedor (zemta.so_alfanumerico(cgc));

CREATE TABLE zemta_mat.material (
  codigo_material       numeric(8) NOT NULL,
  nome                  varchar(80) NOT NULL,
  codigo_unidade_medida varchar(6) NOT NULL,
  CONSTRAINT pk_material PRIMARY KEY (codigo_material)
);

CREATE TABLE zemta_mat.local_entrega (
  sequencial_local_entrega numeric(6) NOT NULL,
  descricao_local          varchar(60) NOT NULL,
  CONSTRAINT pk_local_entrega PRIMARY KEY (sequencial_local_entrega)
);

CREATE TABLE zemta_mat.ordem_compra (
  ano_ordem_compra              numeric(4) NOT NULL,
  numero_ordem_compra           numeric(8) NOT NULL,
  codigo_empresa                numeric(4) NOT NULL,
  codigo_fornecedor             numeric(8) NOT NULL,
  data_emissao                  oracle.date NOT NULL,
  previsao_entrega              oracle.date NOT NULL,
  aprovado                      varchar(1) NOT NULL DEFAULT 'N',
  redespacho                    numeric(1) NOT NULL DEFAULT 0,
  situacao_redespacho           varchar(1),
  data_chegada_redespacho       oracle.date,
  documento_redespacho          varchar(20),
  usuario_fechamento_redespacho varchar(30),
  data_fechamento_redespacho    oracle.date,
  ano_processo                  numeric(4),
  numero_processo               numeric(8),
  data_baixa                    oracle.date,
  sequencial_local_entrega      numeric(6),
  numero_ordem                  varchar(20),
  data_criacao                  oracle.date,
  data_faturamento              oracle.date,
  usuario_criacao               varchar(30),
  direta                        varchar(1),
  observacao                    varchar(2000),
  sequencial_transportadora     numeric(8),
  CONSTRAINT pk_ordem_compra PRIMARY KEY (ano_ordem_compra, numero_ordem_compra),
  CONSTRAINT fk_ordem_compra_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa,
  CONSTRAINT fk_ordem_compra_fornecedor FOREIGN KEY (codigo_fornecedor) REFERENCES zemta_mat.fornecedor,
  CONSTRAINT fk_ordem_compra_local FOREIGN KEY (sequencial_local_entrega) REFERENCES zemta_mat.local_entrega,
  CONSTRAINT ck_ordem_compra_aprovado CHECK (aprovado IN ('S', 'N')),
  CONSTRAINT ck_ordem_compra_redespacho CHECK (redespacho IN (0, 1)),
  CONSTRAINT ck_ordem_compra_sit_redespacho CHECK (situacao_redespacho IN ('P', 'F', 'A', 'R', 'C'))
);
-- The lists filter on company and forecast date.
CREATE INDEX ix_ordem_compra_empresa_previsao ON zemta_mat.ordem_compra (codigo_empresa, previsao_entrega);
-- The purchase list looks for the open orders of a process (partial receipt).
CREATE INDEX ix_ordem_compra_processo_aberta ON zemta_mat.ordem_compra (ano_processo, numero_processo)
  INCLUDE (ano_ordem_compra, numero_ordem_compra) WHERE data_baixa IS NULL;
CREATE INDEX ix_ordem_compra_fornecedor ON zemta_mat.ordem_compra (codigo_fornecedor);

CREATE TABLE zemta_mat.item_compra (
  ano_ordem_compra    numeric(4) NOT NULL,
  numero_ordem_compra numeric(8) NOT NULL,
  sequencial_item     numeric(4) NOT NULL,
  codigo_material     numeric(8) NOT NULL,
  quantidade          numeric(15,4) NOT NULL,
  quantidade_recebida numeric(15,4) NOT NULL DEFAULT 0,
  CONSTRAINT pk_item_compra PRIMARY KEY (ano_ordem_compra, numero_ordem_compra, sequencial_item),
  CONSTRAINT fk_item_compra_ordem FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES zemta_mat.ordem_compra,
  CONSTRAINT fk_item_compra_material FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material
);
-- Items still to be received, for the purchase list's partial receipts.
CREATE INDEX ix_item_compra_a_receber ON zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra)
  WHERE quantidade_recebida < quantidade;

CREATE TABLE zemta_mat.ordem_compra_entregue (
  sequencial_entrega  numeric(10) NOT NULL,
  ano_ordem_compra    numeric(4) NOT NULL,
  numero_ordem_compra numeric(8) NOT NULL,
  data_entrega        oracle.date NOT NULL,
  CONSTRAINT pk_ordem_compra_entregue PRIMARY KEY (sequencial_entrega),
  CONSTRAINT fk_ordem_compra_entregue_ordem FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES zemta_mat.ordem_compra
);
CREATE INDEX ix_ordem_compra_entregue_ordem ON zemta_mat.ordem_compra_entregue (ano_ordem_compra, numero_ordem_compra);

CREATE TABLE zemta_mat.nota_entrada (
  sequencial_nota_entrada numeric(10) NOT NULL,
  nota_entrada            numeric(9) NOT NULL,
  serie                   varchar(3) NOT NULL,
  codigo_fornecedor       numeric(8) NOT NULL,
  codigo_empresa          numeric(4) NOT NULL,
  situacao                varchar(1) NOT NULL DEFAULT 'A',
  data_emissao            oracle.date,
  chave_acesso_nfe        varchar(44),
  -- The lists read an invoice's situation from the key alone.
  CONSTRAINT pk_nota_entrada PRIMARY KEY (sequencial_nota_entrada) INCLUDE (situacao),
  CONSTRAINT fk_nota_entrada_fornecedor FOREIGN KEY (codigo_fornecedor) REFERENCES zemta_mat.fornecedor,
  CONSTRAINT fk_nota_entrada_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa,
  CONSTRAINT ck_nota_entrada_situacao CHECK (situacao IN ('A', 'F', 'C', 'D', 'V', 'R'))
);
CREATE INDEX ix_nota_entrada_documento ON zemta_mat.nota_entrada (nota_entrada, serie, codigo_fornecedor, codigo_empresa);

CREATE SEQUENCE zemta_mat.sq_conferencia_fisica_oc;
CREATE SEQUENCE zemta_mat.sq_item_conferencia_fisica_oc;
CREATE SEQUENCE zemta_mat.sq_ordem_compra_redespacho;
CREATE SEQUENCE zemta_mat.sq_nota_entrada;
CREATE SEQUENCE zemta_mat.sq_ordem_compra_entregue;

CREATE TABLE zemta_mat.conferencia_fisica_oc (
  id_conferencia_fisica_oc numeric(10) NOT NULL DEFAULT nextval('zemta_mat.sq_conferencia_fisica_oc'),
  ano_ordem_compra         numeric(4) NOT NULL,
  numero_ordem_compra      numeric(8) NOT NULL,
  situacao                 varchar(1) NOT NULL DEFAULT 'A',
  usuario_criacao          varchar(30),
  data_criacao             oracle.date,
  numero_nota_entrada      numeric(9),
  serie                    varchar(3),
  chave_acesso_nfe         varchar(44),
  codigo_fornecedor_nota   numeric(8),
  sequencial_nota_entrada  numeric(10),
  usuario_fechamento       varchar(30),
  data_fechamento          oracle.date,
  CONSTRAINT pk_conferencia_fisica_oc PRIMARY KEY (id_conferencia_fisica_oc),
  CONSTRAINT fk_conferencia_fisica_oc_ordem FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES zemta_mat.ordem_compra,
  CONSTRAINT fk_conferencia_fisica_oc_forn FOREIGN KEY (codigo_fornecedor_nota) REFERENCES zemta_mat.fornecedor,
  CONSTRAINT fk_conferencia_fisica_oc_nota FOREIGN KEY (sequencial_nota_entrada) REFERENCES zemta_mat.nota_entrada,
  CONSTRAINT ck_conferencia_fisica_oc_sit CHECK (situacao IN ('A', 'F', 'C')),
  -- Digits, but the issuer's CNPJ (positions 7 to 20) may be alphanumeric.
  CONSTRAINT ck_conferencia_fisica_oc_chave CHECK (chave_acesso_nfe ~ '^[0-9]{6}[0-9A-Z]{12}[0-9]{26}$')
);
-- The purchase list reads an order's checks from this index alone.
CREATE INDEX ix_conferencia_fisica_oc_ordem ON zemta_mat.conferencia_fisica_oc (ano_ordem_compra, numero_ordem_compra)
  INCLUDE (situacao, id_conferencia_fisica_oc, numero_nota_entrada, serie, sequencial_nota_entrada,
           codigo_fornecedor_nota, usuario_criacao, data_criacao, usuario_fechamento, data_fechamento);

CREATE TABLE zemta_mat.item_conferencia_fisica_oc (
  id_item_conferencia_fisica_oc numeric(10) NOT NULL DEFAULT nextval('zemta_mat.sq_item_conferencia_fisica_oc'),
  id_conferencia_fisica_oc      numeric(10) NOT NULL,
  ano_ordem_compra              numeric(4) NOT NULL,
  numero_ordem_compra           numeric(8) NOT NULL,
  codigo_material               numeric(8) NOT NULL,
  quantidade_conferida          numeric(15,4) NOT NULL DEFAULT 0,
  CONSTRAINT pk_item_conferencia_fisica_oc PRIMARY KEY (id_item_conferencia_fisica_oc),
  CONSTRAINT fk_item_conferencia_conferencia FOREIGN KEY (id_conferencia_fisica_oc) REFERENCES zemta_mat.conferencia_fisica_oc,
  CONSTRAINT fk_item_conferencia_material FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT ck_item_conferencia_quantidade CHECK (quantidade_conferida >= 0)
);
CREATE INDEX ix_item_conferencia_conferencia ON zemta_mat.item_conferencia_fisica_oc (id_conferencia_fisica_oc);

CREATE TABLE zemta_mat.ordem_compra_redespacho (
  id_ordem_compra_redespacho numeric(10) NOT NULL DEFAULT nextval('zemta_mat.sq_ordem_compra_redespacho'),
  ano_ordem_compra           numeric(4) NOT NULL,
  numero_ordem_compra        numeric(8) NOT NULL,
  codigo_material            numeric(8) NOT NULL,
  quantidade_conferida       numeric(15,4) NOT NULL DEFAULT 0,
  CONSTRAINT pk_ordem_compra_redespacho PRIMARY KEY (id_ordem_compra_redespacho),
  CONSTRAINT uk_ordem_compra_redespacho UNIQUE (ano_ordem_compra, numero_ordem_compra, codigo_material),
  CONSTRAINT fk_ordem_compra_redespacho_oc FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES zemta_mat.ordem_compra,
  CONSTRAINT fk_ordem_compra_redespacho_mat FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT ck_ordem_compra_redespacho_qtde CHECK (quantidade_conferida >= 0)
);

CREATE TABLE zemta_mat.material_saida_codbarras (
  codigo_material   numeric(8) NOT NULL,
  codigo_empresa    numeric(4) NOT NULL,
  tipo_codigo_barra numeric(1),
  CONSTRAINT pk_material_saida_codbarras PRIMARY KEY (codigo_material, codigo_empresa),
  CONSTRAINT fk_material_saida_cb_material FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT fk_material_saida_cb_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa
);

-- The material's bar codes: a GTIN (EAN-8, EAN-13 and UPC-A padded with zeros
-- to 14 digits; DUN-14 of its boxes) names the material and how many of its
-- units one package holds.
CREATE TABLE zemta_mat.material_codigo_barras (
  codigo_barras        varchar(14) NOT NULL,
  codigo_material      numeric(8) NOT NULL,
  quantidade_embalagem numeric(15,4) NOT NULL DEFAULT 1,
  CONSTRAINT pk_material_codigo_barras PRIMARY KEY (codigo_barras),
  CONSTRAINT fk_material_codigo_barras_mat FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT ck_material_codigo_barras_gtin CHECK (codigo_barras ~ '^[0-9]{14}$'),
  CONSTRAINT ck_material_codigo_barras_qtde CHECK (quantidade_embalagem > 0)
);
CREATE INDEX ix_material_codigo_barras_mat ON zemta_mat.material_codigo_barras (codigo_material);

-- The supplier's product codes (cProd of its invoices) paired with our
-- materials, once, by the receiving clerk: how many of our units one of the
-- supplier's commercial units (uCom, upper case) holds. A code billed in
-- another unit is paired again, for that unit.
CREATE TABLE zemta_mat.material_fornecedor (
  codigo_fornecedor numeric(8) NOT NULL,
  codigo_produto    varchar(60) NOT NULL,
  unidade_comercial varchar(6) NOT NULL,
  codigo_material   numeric(8) NOT NULL,
  fator_conversao   numeric(15,6) NOT NULL DEFAULT 1,
  usuario_inclusao  varchar(30),
  data_inclusao     oracle.date,
  CONSTRAINT pk_material_fornecedor PRIMARY KEY (codigo_fornecedor, codigo_produto, unidade_comercial),
  CONSTRAINT fk_material_fornecedor_forn FOREIGN KEY (codigo_fornecedor) REFERENCES zemta_mat.fornecedor,
  CONSTRAINT fk_material_fornecedor_mat FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT ck_material_fornecedor_fator CHECK (fator_conversao > 0)
);

-- Lots and expiry dates of a purchase-check item as its supplier's invoice
-- (NF-e rastro) gives them, kept when the check closes: what the supplier
-- billed, in our unit, beside the lots counted from the scans.
CREATE SEQUENCE zemta_mat.sq_lote_nota_conferencia;
CREATE TABLE zemta_mat.lote_nota_conferencia (
  id_lote_nota_conferencia      numeric(10) NOT NULL DEFAULT nextval('zemta_mat.sq_lote_nota_conferencia'),
  id_item_conferencia_fisica_oc numeric(10) NOT NULL,
  chave_acesso_nfe              varchar(44) NOT NULL,
  lote                          varchar(20),
  data_fabricacao               oracle.date,
  data_validade                 oracle.date,
  quantidade                    numeric(15,4) NOT NULL,
  CONSTRAINT pk_lote_nota_conferencia PRIMARY KEY (id_lote_nota_conferencia),
  CONSTRAINT fk_lote_nota_conferencia_item FOREIGN KEY (id_item_conferencia_fisica_oc)
    REFERENCES zemta_mat.item_conferencia_fisica_oc
);
CREATE INDEX ix_lote_nota_conferencia_item ON zemta_mat.lote_nota_conferencia (id_item_conferencia_fisica_oc);

-- Lots and expiry read from the scans of a check item (a purchase-check item
-- or a redispatch item): each save adds its rows, the lot's quantity is their sum.
-- Closing the check makes each lot of a production material a traced
-- raw-material receipt item (id_recepcao_item_rastreado); reopening clears it.
CREATE SEQUENCE zemta_mat.sq_lote_item_conferencia;
CREATE TABLE zemta_mat.lote_item_conferencia (
  id_lote_item_conferencia      numeric(10) NOT NULL DEFAULT nextval('zemta_mat.sq_lote_item_conferencia'),
  id_item_conferencia_fisica_oc numeric(10),
  id_ordem_compra_redespacho    numeric(10),
  lote                          varchar(20),
  data_validade                 oracle.date,
  data_fabricacao               oracle.date,
  quantidade                    numeric(15,4) NOT NULL,
  id_recepcao_item_rastreado    numeric(12),
  CONSTRAINT pk_lote_item_conferencia PRIMARY KEY (id_lote_item_conferencia),
  CONSTRAINT fk_lote_item_conferencia_item FOREIGN KEY (id_item_conferencia_fisica_oc)
    REFERENCES zemta_mat.item_conferencia_fisica_oc,
  CONSTRAINT fk_lote_item_conferencia_redesp FOREIGN KEY (id_ordem_compra_redespacho)
    REFERENCES zemta_mat.ordem_compra_redespacho,
  CONSTRAINT ck_lote_item_conferencia_item CHECK ((id_item_conferencia_fisica_oc IS NULL) <> (id_ordem_compra_redespacho IS NULL))
);
CREATE INDEX ix_lote_item_conferencia_item ON zemta_mat.lote_item_conferencia (id_item_conferencia_fisica_oc);
CREATE INDEX ix_lote_item_conferencia_redesp ON zemta_mat.lote_item_conferencia (id_ordem_compra_redespacho);
