-- Production lines: products, production orders, raw material received and
-- slaughtered, shelves and the records a production label writes.

-- Warehouses and the materials parameters the production checks read.
CREATE TABLE zemta_mat.almoxarifado (
  codigo_almoxarifado numeric(6) NOT NULL,
  codigo_empresa      numeric(4) NOT NULL,
  descricao           varchar(60) NOT NULL,
  CONSTRAINT pk_almoxarifado PRIMARY KEY (codigo_almoxarifado),
  CONSTRAINT fk_almoxarifado_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa
);
ALTER TABLE zemta_mat.material ADD COLUMN codigo_almoxarifado numeric(6)
  CONSTRAINT fk_material_almoxarifado REFERENCES zemta_mat.almoxarifado;
-- How many days ahead of today production may be dated.
ALTER TABLE zemta_mat.parametro_materiais ADD COLUMN dias_futuros_estoque numeric(4);

-- Product groups and families; a family's raw materials carry its yield.
CREATE TABLE zemta_pcp.grupo (
  id_grupo  numeric(6) NOT NULL,
  descricao varchar(60) NOT NULL,
  CONSTRAINT pk_grupo PRIMARY KEY (id_grupo)
);
CREATE TABLE zemta_pcp.familia (
  id_familia numeric(6) NOT NULL,
  id_grupo   numeric(6) NOT NULL,
  descricao  varchar(60) NOT NULL,
  CONSTRAINT pk_familia PRIMARY KEY (id_familia),
  CONSTRAINT fk_familia_grupo FOREIGN KEY (id_grupo) REFERENCES zemta_pcp.grupo
);
CREATE TABLE zemta_pcp.familia_materia_prima (
  id_familia_materia_prima numeric(8) NOT NULL,
  id_familia               numeric(6) NOT NULL,
  codigo_material          numeric(8) NOT NULL,
  percentual_rendimento    numeric(7,4) NOT NULL,
  CONSTRAINT pk_familia_materia_prima PRIMARY KEY (id_familia_materia_prima),
  CONSTRAINT fk_familia_mp_familia FOREIGN KEY (id_familia) REFERENCES zemta_pcp.familia,
  CONSTRAINT fk_familia_mp_material FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material
);

-- Products; a product may be made of a material.
CREATE TABLE zemta_ven.produto (
  sequencial_produto    numeric(10) NOT NULL,
  codigo_produto        varchar(20) NOT NULL,
  descricao             varchar(80) NOT NULL,
  codigo_unidade_medida varchar(6) NOT NULL,
  codigo_material       numeric(8),
  id_grupo              numeric(6),
  id_familia            numeric(6),
  tipo_peca             varchar(10),   -- piece kind of a deboning cut
  CONSTRAINT pk_produto PRIMARY KEY (sequencial_produto),
  CONSTRAINT uk_produto_codigo UNIQUE (codigo_produto),
  CONSTRAINT fk_produto_material FOREIGN KEY (codigo_material) REFERENCES zemta_mat.material,
  CONSTRAINT fk_produto_grupo FOREIGN KEY (id_grupo) REFERENCES zemta_pcp.grupo,
  CONSTRAINT fk_produto_familia FOREIGN KEY (id_familia) REFERENCES zemta_pcp.familia
);
CREATE INDEX ix_produto_material ON zemta_ven.produto (codigo_material);
CREATE INDEX ix_produto_grupo ON zemta_ven.produto (id_grupo);

-- Product descriptions per language.
CREATE TABLE zemta_ven.produto_pcp (
  sequencial_produto numeric(10) NOT NULL,
  id_idioma          numeric(4) NOT NULL,
  descricao          varchar(120) NOT NULL,
  CONSTRAINT pk_produto_pcp PRIMARY KEY (sequencial_produto, id_idioma),
  CONSTRAINT fk_produto_pcp_produto FOREIGN KEY (sequencial_produto) REFERENCES zemta_ven.produto
);

-- Raw materials of a group, and the products a product or a group is composed of.
CREATE TABLE zemta_pcp.grupo_materia_prima (
  id_grupo           numeric(6) NOT NULL,
  sequencial_produto numeric(10) NOT NULL,
  CONSTRAINT pk_grupo_materia_prima PRIMARY KEY (id_grupo, sequencial_produto),
  CONSTRAINT fk_grupo_mp_grupo FOREIGN KEY (id_grupo) REFERENCES zemta_pcp.grupo,
  CONSTRAINT fk_grupo_mp_produto FOREIGN KEY (sequencial_produto) REFERENCES zemta_ven.produto
);
CREATE TABLE zemta_pcp.familia_composicao_produto (
  id_familia_composicao_produto numeric(8) NOT NULL,
  sequencial_produto            numeric(10),   -- composition of this product ...
  id_grupo                      numeric(6),    -- ... or of every product of this group
  sequencial_produto_composicao numeric(10) NOT NULL,
  CONSTRAINT pk_familia_composicao_produto PRIMARY KEY (id_familia_composicao_produto),
  CONSTRAINT ck_familia_composicao_dono CHECK ((sequencial_produto IS NULL) <> (id_grupo IS NULL)),
  CONSTRAINT fk_familia_comp_produto FOREIGN KEY (sequencial_produto) REFERENCES zemta_ven.produto,
  CONSTRAINT fk_familia_comp_grupo FOREIGN KEY (id_grupo) REFERENCES zemta_pcp.grupo,
  CONSTRAINT fk_familia_comp_composicao FOREIGN KEY (sequencial_produto_composicao)
    REFERENCES zemta_ven.produto
);

-- Production orders (tables of the production control) and their items.
CREATE TABLE zemta_pcp.tabela_pcp (
  id_tabela_pcp  numeric(10) NOT NULL,
  codigo_empresa numeric(4) NOT NULL,
  data_producao  oracle.date NOT NULL,
  data_abate     oracle.date,
  situacao       varchar(1) NOT NULL DEFAULT 'A',   -- A open, I started, P paused, E ended
  CONSTRAINT pk_tabela_pcp PRIMARY KEY (id_tabela_pcp),
  CONSTRAINT fk_tabela_pcp_empresa FOREIGN KEY (codigo_empresa) REFERENCES zemta_fis.empresa,
  CONSTRAINT ck_tabela_pcp_situacao CHECK (situacao IN ('A', 'I', 'P', 'E'))
);
CREATE TABLE zemta_pcp.item_tabela_pcp (
  id_item_tabela_pcp            numeric(12) NOT NULL,
  id_tabela_pcp                 numeric(10) NOT NULL,
  sequencial_produto            numeric(10) NOT NULL,
  situacao                      varchar(1) NOT NULL DEFAULT 'A',   -- A open, P paused, C concluded
  quantidade_produzir           numeric(15,4) NOT NULL DEFAULT 0,
  quantidade_produzida          numeric(15,4) NOT NULL DEFAULT 0,  -- booked by hand
  tolerancia                    numeric(7,4),                      -- percent over the planned quantity
  fator_rastreabilidade_desossa numeric(15,6),                     -- pieces per head
  CONSTRAINT pk_item_tabela_pcp PRIMARY KEY (id_item_tabela_pcp),
  CONSTRAINT fk_item_tabela_pcp_tabela FOREIGN KEY (id_tabela_pcp) REFERENCES zemta_pcp.tabela_pcp,
  CONSTRAINT fk_item_tabela_pcp_produto FOREIGN KEY (sequencial_produto) REFERENCES zemta_ven.produto,
  CONSTRAINT uk_item_tabela_pcp_produto UNIQUE (id_tabela_pcp, sequencial_produto),
  CONSTRAINT ck_item_tabela_pcp_situacao CHECK (situacao IN ('A', 'P', 'C'))
);

-- Production orders of a line within a production-order table.
CREATE TABLE zemta_pcp.ordem_producao (
  id_ordem_producao  numeric(12) NOT NULL,
  id_tabela_pcp      numeric(10) NOT NULL,
  id_linha_producao  numeric(10) NOT NULL,
  sequencial_produto numeric(10),
  CONSTRAINT pk_ordem_producao PRIMARY KEY (id_ordem_producao),
  CONSTRAINT fk_ordem_producao_tabela FOREIGN KEY (id_tabela_pcp) REFERENCES zemta_pcp.tabela_pcp,
  CONSTRAINT fk_ordem_producao_linha FOREIGN KEY (id_linha_producao) REFERENCES zemta_pcp.linha_producao
);
CREATE INDEX ix_ordem_producao_tabela ON zemta_pcp.ordem_producao (id_tabela_pcp);

-- Situation text of a production order.
CREATE SCHEMA "zemta_pcp$pkg_historico_horas_tabela_pcp";
CREATE FUNCTION "zemta_pcp$pkg_historico_horas_tabela_pcp".situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS varchar LANGUAGE sql STABLE AS
$$ SELECT CASE situacao WHEN 'A' THEN 'Aberta' WHEN 'I' THEN 'Iniciada' WHEN 'P' THEN 'Pausada'
                        WHEN 'E' THEN 'Encerrada' END
     FROM zemta_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp $$;

CREATE TABLE zemta_pcp.parametro_lote (
  id_parametro_lote numeric(10) NOT NULL,
  numero_lote       numeric(10) NOT NULL,
  codigo_empresa    numeric(4) NOT NULL,
  CONSTRAINT pk_parametro_lote PRIMARY KEY (id_parametro_lote),
  CONSTRAINT uk_parametro_lote_numero UNIQUE (numero_lote)
);

-- Return of raw material: which piece kinds may return to stock per product.
CREATE TABLE zemta_pcp.parametros (
  id_parametros  numeric(6) NOT NULL,
  codigo_empresa numeric(4) NOT NULL,
  CONSTRAINT pk_parametros PRIMARY KEY (id_parametros),
  CONSTRAINT uk_parametros_empresa UNIQUE (codigo_empresa)
);
CREATE TABLE zemta_pcp.parametros_produto_retorno (
  id_parametros_produto_retorno numeric(8) NOT NULL,
  id_parametros                 numeric(6) NOT NULL,
  sequencial_produto            numeric(10) NOT NULL,
  tipo_peca_retorno             varchar(10) NOT NULL,
  CONSTRAINT pk_parametros_produto_retorno PRIMARY KEY (id_parametros_produto_retorno),
  CONSTRAINT uk_parametros_produto_retorno UNIQUE (id_parametros, sequencial_produto, tipo_peca_retorno),
  CONSTRAINT fk_param_prod_retorno_param FOREIGN KEY (id_parametros) REFERENCES zemta_pcp.parametros
);

-- Raw material received and traced into production.
CREATE TABLE zemta_ven.recepcao_produto (
  id_recepcao_produto numeric(12) NOT NULL,
  id_ordemrecebimento numeric(12) NOT NULL,
  data_recepcao       oracle.date NOT NULL,
  CONSTRAINT pk_recepcao_produto PRIMARY KEY (id_recepcao_produto)
);
CREATE TABLE zemta_pcp.recepcao_item_rastreado (
  id_recepcao_item_rastreado numeric(12) NOT NULL,
  id_recepcao_produto        numeric(12) NOT NULL,
  sequencial_produto         numeric(10) NOT NULL,
  ignorar_recepcao           numeric(1),
  CONSTRAINT pk_recepcao_item_rastreado PRIMARY KEY (id_recepcao_item_rastreado),
  CONSTRAINT fk_recepcao_item_recepcao FOREIGN KEY (id_recepcao_produto) REFERENCES zemta_ven.recepcao_produto,
  CONSTRAINT fk_recepcao_item_produto FOREIGN KEY (sequencial_produto) REFERENCES zemta_ven.produto
);
CREATE SEQUENCE zemta_ven.sq_recepcao_produto;
CREATE SEQUENCE zemta_pcp.sq_recepcao_item_rastreado;
ALTER TABLE zemta_mat.lote_item_conferencia ADD CONSTRAINT fk_lote_item_conferencia_rastreio
  FOREIGN KEY (id_recepcao_item_rastreado) REFERENCES zemta_pcp.recepcao_item_rastreado;
CREATE INDEX ix_lote_item_conferencia_rastreio ON zemta_mat.lote_item_conferencia (id_recepcao_item_rastreado)
  WHERE id_recepcao_item_rastreado IS NOT NULL;

-- Slaughter: destinations, cattle purchases, slaughter lots, weighed carcasses.
CREATE TABLE zemta_pec.destino_abate (
  id_destino_abate        numeric(6) NOT NULL,
  descricao               varchar(60) NOT NULL,
  modelo_rastreabilidade  varchar(1) NOT NULL,   -- N none, S SISBOV, B both
  mercado_interno         numeric(1) NOT NULL DEFAULT 0,
  tipo_destino            varchar(1) NOT NULL,   -- D domestic, E export
  CONSTRAINT pk_destino_abate PRIMARY KEY (id_destino_abate)
);
CREATE TABLE zemta_pec.ordem_compra_gado (
  id_ordem_compra_gado numeric(10) NOT NULL,
  id_destino_abate     numeric(6) NOT NULL,
  CONSTRAINT pk_ordem_compra_gado PRIMARY KEY (id_ordem_compra_gado),
  CONSTRAINT fk_ordem_compra_gado_destino FOREIGN KEY (id_destino_abate) REFERENCES zemta_pec.destino_abate
);
CREATE TABLE zemta_pec.lote_abate (
  id_lote_abate        numeric(10) NOT NULL,
  id_ordem_compra_gado numeric(10) NOT NULL,
  data_abate           oracle.date NOT NULL,
  codigo_empresa       numeric(4) NOT NULL,
  CONSTRAINT pk_lote_abate PRIMARY KEY (id_lote_abate),
  CONSTRAINT fk_lote_abate_compra FOREIGN KEY (id_ordem_compra_gado) REFERENCES zemta_pec.ordem_compra_gado
);
CREATE TABLE zemta_ven.ordem_venda (
  id_ordem_venda   numeric(10) NOT NULL,
  id_destino_abate numeric(6) NOT NULL,
  CONSTRAINT pk_ordem_venda PRIMARY KEY (id_ordem_venda),
  CONSTRAINT fk_ordem_venda_destino FOREIGN KEY (id_destino_abate) REFERENCES zemta_pec.destino_abate
);
CREATE TABLE zemta_pec.carcaca_pesagem (
  id_carcaca_pesagem numeric(12) NOT NULL,
  id_registro_abate  bigint NOT NULL,
  data_abate         oracle.date NOT NULL,
  codigo_empresa     numeric(4) NOT NULL,
  id_linha_producao  numeric(10) NOT NULL,
  id_item_tabela_pcp numeric(12),
  classificacao      varchar(2),   -- EX export, NR no restriction, ...
  peso               numeric(15,4),
  CONSTRAINT pk_carcaca_pesagem PRIMARY KEY (id_carcaca_pesagem),
  CONSTRAINT fk_carcaca_pesagem_registro FOREIGN KEY (id_registro_abate) REFERENCES zemta_pec.registro_abate
);
CREATE INDEX ix_carcaca_pesagem_item ON zemta_pec.carcaca_pesagem (id_item_tabela_pcp, data_abate);

-- Deboning weighings of a production order, and raw material returned from them.
CREATE TABLE zemta_pec.pesagem_desossa (
  id_pesagem_desossa numeric(12) NOT NULL,
  id_ordem_producao  numeric(12) NOT NULL,
  sequencial_produto numeric(10) NOT NULL,
  peso               numeric(15,4) NOT NULL,
  CONSTRAINT pk_pesagem_desossa PRIMARY KEY (id_pesagem_desossa),
  CONSTRAINT fk_pesagem_desossa_ordem FOREIGN KEY (id_ordem_producao) REFERENCES zemta_pcp.ordem_producao
);
CREATE INDEX ix_pesagem_desossa_ordem ON zemta_pec.pesagem_desossa (id_ordem_producao)
  INCLUDE (sequencial_produto, peso);
CREATE TABLE zemta_pec.entrada_desossa_retorno (
  id_entrada_desossa_retorno numeric(12) NOT NULL,
  id_ordem_producao          numeric(12) NOT NULL,
  peso_retorno               numeric(15,4) NOT NULL,
  CONSTRAINT pk_entrada_desossa_retorno PRIMARY KEY (id_entrada_desossa_retorno),
  CONSTRAINT fk_entrada_desossa_ret_ordem FOREIGN KEY (id_ordem_producao) REFERENCES zemta_pcp.ordem_producao
);
CREATE INDEX ix_entrada_desossa_retorno_ordem ON zemta_pec.entrada_desossa_retorno (id_ordem_producao);

-- Records of a label: pieces per slaughter lot, internal labels it absorbs,
-- automatic-production rows. They go with their lot.
CREATE TABLE zemta_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate numeric(12) NOT NULL,
  id_lote_entrada            numeric(12) NOT NULL,
  id_lote_abate              numeric(10) NOT NULL,
  quantidade_peca            numeric(8) NOT NULL,
  CONSTRAINT pk_lote_entrada_lote_abate PRIMARY KEY (id_lote_entrada_lote_abate),
  CONSTRAINT uk_lote_entrada_lote_abate UNIQUE (id_lote_entrada, id_lote_abate),
  CONSTRAINT fk_le_lote_abate_lote FOREIGN KEY (id_lote_entrada)
    REFERENCES zemta_pcp.lote_entrada ON DELETE CASCADE,
  CONSTRAINT fk_le_lote_abate_abate FOREIGN KEY (id_lote_abate) REFERENCES zemta_pec.lote_abate
);
CREATE TABLE zemta_pcp.etiqueta_interna (
  id_etiqueta_interna numeric(12) NOT NULL,
  codigo_barras       varchar(60),
  id_lote_entrada     numeric(12),
  CONSTRAINT pk_etiqueta_interna PRIMARY KEY (id_etiqueta_interna),
  CONSTRAINT fk_etiqueta_interna_lote FOREIGN KEY (id_lote_entrada)
    REFERENCES zemta_pcp.lote_entrada ON DELETE SET NULL
);
CREATE TABLE zemta_pcp.producao_automatica (
  id_producao_automatica numeric(12) NOT NULL,
  id_linha_producao      numeric(10),
  id_pre_etiqueta        numeric(12),
  id_lote_entrada        numeric(12),
  data_producao          oracle.date,
  data_criacao           oracle.date,
  usuario_criacao        varchar(30),
  string_plc             varchar(4000),
  mensagem_erro          varchar(4000),
  id_tabela_pcp          numeric(10),
  origem_automatica      numeric(1),
  CONSTRAINT pk_producao_automatica PRIMARY KEY (id_producao_automatica),
  CONSTRAINT fk_producao_automatica_lote FOREIGN KEY (id_lote_entrada)
    REFERENCES zemta_pcp.lote_entrada ON DELETE CASCADE
);

-- Stock ledger of the lots: one booking.
CREATE SCHEMA "zemta_pcp$pkg_conta_corrente_lote";
CREATE FUNCTION "zemta_pcp$pkg_conta_corrente_lote".incluir(
  p_id_lote_entrada numeric, p_id_documento numeric, p_tipo_documento varchar, p_id_ordem_venda numeric,
  p_sequencial_pedido numeric, p_id_nota numeric, p_sequencial_produto numeric,
  p_codigo_almoxarifado numeric, p_numero_caixa varchar, p_data_producao oracle.date, p_peso numeric,
  p_id_lote_origem numeric, p_tipo_movimento numeric, p_especie_movimento varchar, p_observacao varchar,
  p_entrada_saida varchar, p_quantidade numeric)
RETURNS void LANGUAGE sql AS
$$ INSERT INTO zemta_pcp.conta_corrente_lote
     (id_conta_corrente_lote, id_lote_entrada, id_documento, tipo_documento, id_ordem_venda,
      sequencial_pedido, id_nota, sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso,
      id_lote_origem, tipo_movimento, especie_movimento, observacao, entrada_saida, quantidade, data_criacao)
   VALUES (nextval('zemta_pcp.sq_conta_corrente_lote'), p_id_lote_entrada, p_id_documento, p_tipo_documento,
      p_id_ordem_venda, p_sequencial_pedido, p_id_nota, p_sequencial_produto, p_codigo_almoxarifado,
      p_numero_caixa, p_data_producao, p_peso, p_id_lote_origem, p_tipo_movimento, p_especie_movimento,
      p_observacao, p_entrada_saida, p_quantidade, oracompat.sysdate()) $$;

-- Lots deleted because their label was not printed, with the reason the
-- label job gave (package variables set around the delete).
CREATE TABLE zemta_pcp.lote_entrada_nao_impresso (
  id_lote_entrada numeric(12) NOT NULL,
  numero_caixa    varchar(30),
  motivo          varchar(4000) NOT NULL,
  usuario         varchar(30) NOT NULL,
  data_exclusao   oracle.date NOT NULL,
  CONSTRAINT pk_lote_entrada_nao_impresso PRIMARY KEY (id_lote_entrada)
);
CREATE FUNCTION "zemta_pcp$pkg_lote_entrada".registra_nao_impresso() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
  IF oracompat.package_variable('zemta_pcp$pkg_lote_entrada.v_cancelando_impressao') = '1' THEN
    INSERT INTO zemta_pcp.lote_entrada_nao_impresso
    VALUES (OLD.id_lote_entrada, OLD.numero_caixa,
            COALESCE(oracompat.package_variable('zemta_pcp$pkg_lote_entrada.v_motivo_nao_impressao'), '-'),
            current_user, oracompat.sysdate());
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER tg_lote_entrada_nao_impresso BEFORE DELETE ON zemta_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION "zemta_pcp$pkg_lote_entrada".registra_nao_impresso();
