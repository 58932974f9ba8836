-- Schema ZEMTA_FIS: companies and the accounting inconsistencies.
CREATE SCHEMA zemta_fis;
CREATE SCHEMA "zemta_fis$pkg_inconsistencia_contabil";

CREATE TABLE zemta_fis.empresa (
  codigo_empresa numeric(4) NOT NULL,
  razao_social   varchar(60) NOT NULL,
  cnpj           varchar(18),
  codigo_uf      numeric(2),
  sif            varchar(10),                 -- federal inspection service number
  CONSTRAINT pk_empresa PRIMARY KEY (codigo_empresa)
);

-- Electronic invoices (NF-e) received as XML, by access key: the document as
-- the supplier or the tax authority sent it (nfeProc or NFe).
CREATE TABLE zemta_fis.nota_fiscal_xml (
  chave_acesso  varchar(44) NOT NULL,
  xml           text NOT NULL,
  data_inclusao oracle.date,
  CONSTRAINT pk_nota_fiscal_xml PRIMARY KEY (chave_acesso)
);

CREATE TABLE zemta_fis.inconsistencia_contabilizacao (
  codigo_empresa numeric(4) NOT NULL,
  data           oracle.date NOT NULL,
  chave          varchar(60),
  especie        varchar(20),
  documento      varchar(30),
  descricao_erro varchar(4000)
);

-- Inconsistencies found by the accounting integration of this session, waiting
-- to be recorded by grava_inconsistencia.
CREATE TABLE zemta_fis.inconsistencia_pendente (
  sessao         text NOT NULL DEFAULT zemta.sessao_atual(),
  codigo_empresa numeric(4) NOT NULL,
  data           oracle.date NOT NULL,
  chave          varchar(60),
  especie        varchar(20),
  documento      varchar(30),
  descricao_erro varchar(4000)
);

CREATE FUNCTION "zemta_fis$pkg_inconsistencia_contabil".grava_inconsistencia() RETURNS void
LANGUAGE sql AS
$$
  INSERT INTO zemta_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM zemta_fis.inconsistencia_pendente
   WHERE sessao = zemta.sessao_atual();
  DELETE FROM zemta_fis.inconsistencia_pendente WHERE sessao = zemta.sessao_atual();
$$;

-- The table is emptied only after zera_inconsistencia has allowed it.
CREATE FUNCTION "zemta_fis$pkg_inconsistencia_contabil".zera_inconsistencia() RETURNS void
LANGUAGE sql AS
$$ SELECT oracompat.set_package_variable('zemta_fis$pkg_inconsistencia_contabil.v_zerando', '1'); $$;

CREATE FUNCTION zemta_fis.tg_inconsistencia_exclusao() RETURNS trigger LANGUAGE plpgsql AS
$$
BEGIN
  IF oracompat.package_variable('zemta_fis$pkg_inconsistencia_contabil.v_zerando') IS DISTINCT FROM '1' THEN
    RAISE EXCEPTION 'ORA-20010: Inconsistências contábeis só podem ser excluídas depois de ZERA_INCONSISTENCIA.';
  END IF;
  RETURN OLD;
END
$$;
CREATE TRIGGER tg_inconsistencia_exclusao BEFORE DELETE ON zemta_fis.inconsistencia_contabilizacao
  FOR EACH ROW EXECUTE FUNCTION zemta_fis.tg_inconsistencia_exclusao();
