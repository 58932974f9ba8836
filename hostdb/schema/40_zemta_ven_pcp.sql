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
  CONSTRAINT pk_layout_exp PRIMARY KEY (id_layout_exp)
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

CREATE SEQUENCE zemta_pcp.sq_numero_caixa;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada;
CREATE SEQUENCE zemta_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE zemta_pcp.sq_producao_automatica;
