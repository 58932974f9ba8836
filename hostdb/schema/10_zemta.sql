-- Schema ZEMTA: shared functions, session tables and the session's company.
CREATE SCHEMA zemta;
-- Packages are schemas named schema$package (Oracle's schema.package.routine).
CREATE SCHEMA "zemta$pkg_zemta";
CREATE SCHEMA "zemta$pkg_erro";

CREATE TABLE zemta.dual (dummy varchar(1) NOT NULL DEFAULT 'X');
INSERT INTO zemta.dual VALUES ('X');

-- Per-session tables, like Oracle's global temporary tables: each session sees
-- and changes its own rows only. A session is its server process and the
-- moment that process started, so a later session that gets the same process
-- id starts clean; row security (set with the grants) keeps the tables private too.
CREATE FUNCTION zemta.chave_sessao(p_pid integer, p_inicio timestamptz) RETURNS text
LANGUAGE sql IMMUTABLE AS
$$ SELECT p_pid || '@' || extract(epoch FROM p_inicio) $$;

-- As its owner: the server hides a session's start from a role set with SET ROLE.
CREATE FUNCTION zemta.sessao_atual() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT zemta.chave_sessao(pid, backend_start) FROM pg_stat_get_activity(pg_backend_pid()) $$;

CREATE TABLE zemta.clausula_in_sessao (
  sessao   text NOT NULL DEFAULT zemta.sessao_atual(),
  chave    integer NOT NULL,
  numero   numeric,
  data     oracle.date,
  caracter varchar(4000),
  CONSTRAINT ck_clausula_in_um_valor
    CHECK (num_nonnulls(numero, data, caracter) <= 1)
);
CREATE INDEX ix_clausula_in_sessao ON zemta.clausula_in_sessao (sessao, chave);
CREATE VIEW zemta.clausula_in AS
  SELECT chave, numero, data, caracter FROM zemta.clausula_in_sessao
   WHERE sessao = zemta.sessao_atual();

CREATE TABLE zemta.zemta_session_dados (
  sessao  text NOT NULL DEFAULT zemta.sessao_atual(),
  name    varchar(100) NOT NULL,
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX ix_zemta_session_sessao ON zemta.zemta_session_dados (sessao);
CREATE VIEW zemta.zemta_session AS
  SELECT name, c_value, n_value FROM zemta.zemta_session_dados
   WHERE sessao = zemta.sessao_atual();

-- PostgreSQL has no log-off event: when a host starts a session, the rows that
-- ended sessions left behind are removed.
CREATE FUNCTION zemta.limpa_sessoes_encerradas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  t regclass;
BEGIN
  PERFORM pg_stat_clear_snapshot();
  FOREACH t IN ARRAY ARRAY['zemta.clausula_in_sessao', 'zemta.zemta_session_dados',
                           'zemta_fis.inconsistencia_pendente']::regclass[] LOOP
    EXECUTE format('DELETE FROM %s s WHERE NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(NULL) a '
                   'WHERE zemta.chave_sessao(a.pid, a.backend_start) = s.sessao)', t);
  END LOOP;
  RETURN NULL;
END
$$;
CREATE TRIGGER tg_limpa_sessoes_encerradas AFTER INSERT ON zemta.zemta_session_dados
  FOR EACH STATEMENT EXECUTE FUNCTION zemta.limpa_sessoes_encerradas();

-- Companies each database user may work with.
CREATE TABLE zemta.usuario_empresa (
  usuario        varchar(30) NOT NULL,
  codigo_empresa numeric(4) NOT NULL,
  CONSTRAINT pk_usuario_empresa PRIMARY KEY (usuario, codigo_empresa)
);

CREATE FUNCTION "zemta$pkg_zemta".set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS
$$ SELECT oracompat.set_package_variable('zemta$pkg_zemta.v_empresa', p_empresa::text); $$;

CREATE FUNCTION "zemta$pkg_zemta".get_empresa() RETURNS integer
LANGUAGE sql STABLE AS
$$ SELECT oracompat.package_variable('zemta$pkg_zemta.v_empresa')::numeric::integer $$;

CREATE FUNCTION zemta.set_nls_parameters() RETURNS void LANGUAGE sql AS
$$
  SELECT set_config('datestyle', 'ISO, DMY', false);
  SELECT set_config('orafce.timezone', current_setting('TimeZone'), false);
$$;

CREATE FUNCTION zemta.permissao_empresa(p_codigo_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS
$$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM zemta.usuario_empresa u
                            WHERE u.usuario = upper(session_user::text)
                              AND u.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END
$$;

CREATE FUNCTION zemta.so_numero(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$;

-- Digits and letters (upper case) only: finds an alphanumeric CNPJ, whose
-- letters a digits-only cleaner would drop, however it was typed.
CREATE FUNCTION zemta.so_alfanumerico(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$
  SELECT NULLIF(translate(regexp_replace(p_texto, '[^0-9A-Za-z]', '', 'g'),
                          'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'), '')
$$;

-- 14 digits as 99.999.999/9999-99, an alphanumeric CNPJ (twelve characters
-- 0-9 or A-Z, then two digits) in the same positions (12.ABC.345/01DE-35),
-- 11 digits (CPF) as 999.999.999-99; anything else comes back as stored. A
-- text with a blank inside ("CPF 123.456.789-09") is read by its digits only.
CREATE FUNCTION zemta.formata_cnpj(p_cgc text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$
  SELECT CASE
           WHEN c IS NOT NULL THEN substr(c,1,2)||'.'||substr(c,3,3)||'.'||substr(c,6,3)||'/'||substr(c,9,4)||'-'||substr(c,13,2)
           WHEN length(d) = 11 THEN substr(d,1,3)||'.'||substr(d,4,3)||'.'||substr(d,7,3)||'-'||substr(d,10,2)
           ELSE p_cgc
         END
    FROM (SELECT d,
                 CASE WHEN length(d) = 14 THEN d
                      WHEN a ~ '^[0-9A-Z]{12}[0-9]{2}$' AND a ~ '[A-Z]' AND btrim(p_cgc) !~ ' ' THEN a
                 END c
            FROM (SELECT zemta.so_numero(p_cgc) d, zemta.so_alfanumerico(p_cgc) a) x) y
$$;

-- Short Portuguese texts for the raw messages of constraint violations and of
-- the application errors of our routines ("ORA-20nnn: text"); anything else
-- comes back unchanged.
CREATE FUNCTION "zemta$pkg_erro".mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  m text[];
BEGIN
  IF p_mensagem IS NULL THEN
    RETURN NULL;
  END IF;
  m := regexp_match(p_mensagem, 'ORA-20[0-9]{3}: ([^\n]*)');
  IF m IS NOT NULL THEN
    RETURN m[1];
  END IF;
  m := regexp_match(p_mensagem, 'duplicate key value violates unique constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    RETURN format('Registro já existe (restrição %s).', m[1]);
  END IF;
  m := regexp_match(p_mensagem, 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    RETURN format('Registro de %s não pode ser alterado ou excluído: há registros que dependem dele (restrição %s).', m[1], m[2]);
  END IF;
  m := regexp_match(p_mensagem, 'violates foreign key constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    RETURN format('Registro relacionado não encontrado (restrição %s).', m[1]);
  END IF;
  m := regexp_match(p_mensagem, 'null value in column "([^"]+)" of relation "([^"]+)" violates not-null constraint');
  IF m IS NOT NULL THEN
    RETURN format('Campo obrigatório não informado: %s (%s).', upper(m[1]), upper(m[2]));
  END IF;
  m := regexp_match(p_mensagem, 'violates check constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    RETURN format('Valor não permitido (restrição %s).', m[1]);
  END IF;
  RETURN p_mensagem;
END
$$;
