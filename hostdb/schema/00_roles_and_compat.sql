-- Roles, extensions and the session search path.
--
-- Oracle semantics come from orafce (schema "oracle": the DATE type with day
-- arithmetic, SUBSTR, LPAD, RPAD, TRUNC of dates, TO_CHAR of a number) and
-- from the few functions of schema "oracompat" below. Both stand before
-- pg_catalog in the users' search path so that they shadow the built-ins.

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zemta_user') THEN
    CREATE ROLE zemta_user NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zemta$admin') THEN
    -- NOINHERIT: like Oracle's non-default role, the rights come only with SET ROLE.
    CREATE ROLE "zemta$admin" LOGIN NOINHERIT;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zemta$operador') THEN
    CREATE ROLE "zemta$operador" LOGIN NOINHERIT;
  END IF;
END $$;
GRANT zemta_user TO "zemta$admin", "zemta$operador";

CREATE EXTENSION IF NOT EXISTS orafce;

-- The host's session set-up, for every database of the cluster the users log in to.
ALTER ROLE "zemta$admin" SET search_path = "$user", public, oracompat, oracle, pg_catalog;
ALTER ROLE "zemta$operador" SET search_path = "$user", public, oracompat, oracle, pg_catalog;
ALTER ROLE "zemta$admin" SET datestyle = 'ISO, DMY';
ALTER ROLE "zemta$operador" SET datestyle = 'ISO, DMY';
-- The host's data is read from memory, not from spinning disks: index probes
-- cost about what sequential reads do.
ALTER ROLE "zemta$admin" SET random_page_cost = 1.1;
ALTER ROLE "zemta$operador" SET random_page_cost = 1.1;
SELECT format('ALTER ROLE %I SET orafce.timezone = %L', r, current_setting('TimeZone'))
  FROM unnest(ARRAY['zemta$admin', 'zemta$operador']) r \gexec
SET search_path = "$user", public, oracompat, oracle, pg_catalog;

CREATE SCHEMA oracompat;

-- TO_CHAR with Oracle's results: no text gives NULL, and a number read with
-- the NLS_NUMERIC_CHARACTERS argument puts those characters at D and G.
CREATE FUNCTION oracompat.to_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(regexp_replace(oracle.to_char(v), '^(-?)0\.', '\1.'), '') $$;
CREATE FUNCTION oracompat.to_char(v double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v::numeric) $$;
CREATE FUNCTION oracompat.to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(v, '') $$;
CREATE FUNCTION oracompat.to_char(v timestamp) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT pg_catalog.to_char(v, 'DD/MM/YYYY') $$;
CREATE FUNCTION oracompat.to_char(v numeric, fmt text) RETURNS text LANGUAGE sql IMMUTABLE
SET lc_numeric = 'C' AS
$$ SELECT NULLIF(pg_catalog.to_char(v, fmt), '') $$;
CREATE FUNCTION oracompat.to_char(v double precision, fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v::numeric, fmt) $$;
CREATE FUNCTION oracompat.to_char(v timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(pg_catalog.to_char(v, fmt), '') $$;
CREATE FUNCTION oracompat.to_char(v numeric, fmt text, nls text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  chars text := substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''');
  r text := oracompat.to_char(v, fmt);
BEGIN
  -- D and G print '.' and ','; fixed '.' and ',' in a model are not affected.
  IF chars IS NULL OR fmt !~* '[DG]' THEN
    RETURN r;
  END IF;
  RETURN translate(r, '.,', chars);
END
$$;
CREATE FUNCTION oracompat.to_char(v double precision, fmt text, nls text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v::numeric, fmt, nls) $$;

-- Text functions whose empty result Oracle reads as NULL.
CREATE FUNCTION oracompat.trim(v text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(pg_catalog.btrim(v), '') $$;
CREATE FUNCTION oracompat.trim(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) $$;
CREATE FUNCTION oracompat.lpad(v text, n numeric, p text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(oracle.lpad(v, trunc(n)::int, p), '') $$;
CREATE FUNCTION oracompat.rpad(v text, n numeric, p text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(oracle.rpad(v, trunc(n)::int, p), '') $$;
CREATE FUNCTION oracompat.lpad(v numeric, n numeric, p text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.lpad(oracompat.to_char(v), n, p) $$;
CREATE FUNCTION oracompat.rpad(v numeric, n numeric, p text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.rpad(oracompat.to_char(v), n, p) $$;
CREATE FUNCTION oracompat.substr(v text, s numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT NULLIF(oracle.substr(v, trunc(s)::int), '') $$;
CREATE FUNCTION oracompat.substr(v text, s numeric, l numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN l < 1 THEN NULL ELSE NULLIF(oracle.substr(v, trunc(s)::int, trunc(l)::int), '') END $$;
CREATE FUNCTION oracompat.substr(v numeric, s numeric, l numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN l IS NULL THEN oracompat.substr(oracompat.to_char(v), s)
               ELSE oracompat.substr(oracompat.to_char(v), s, l) END $$;

-- UPPER and LOWER of a number give its text, as Oracle converts it implicitly.
CREATE FUNCTION oracompat.upper(v text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_catalog.upper(v) $$;
CREATE FUNCTION oracompat.upper(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) $$;
CREATE FUNCTION oracompat.lower(v text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_catalog.lower(v) $$;
CREATE FUNCTION oracompat.lower(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) $$;
CREATE FUNCTION oracompat.upper(v double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) $$;
CREATE FUNCTION oracompat.lower(v double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) $$;
-- A date as its text in the session's date format (day/month/year).
CREATE FUNCTION oracompat.upper(v timestamp) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT oracompat.to_char(v) $$;
CREATE FUNCTION oracompat.lower(v timestamp) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT oracompat.to_char(v) $$;

-- LIKE on a number or a date compares their text, as Oracle converts them implicitly.
CREATE FUNCTION oracompat.like(v numeric, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) LIKE pattern $$;
CREATE FUNCTION oracompat.not_like(v numeric, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS
$$ SELECT oracompat.to_char(v) NOT LIKE pattern $$;
CREATE FUNCTION oracompat.like(v timestamp, pattern text) RETURNS boolean LANGUAGE sql STABLE AS
$$ SELECT oracompat.to_char(v) LIKE pattern $$;
CREATE FUNCTION oracompat.not_like(v timestamp, pattern text) RETURNS boolean LANGUAGE sql STABLE AS
$$ SELECT oracompat.to_char(v) NOT LIKE pattern $$;
CREATE OPERATOR oracompat.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = oracompat.like);
CREATE OPERATOR oracompat.!~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = oracompat.not_like);
CREATE OPERATOR oracompat.~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = oracompat.like);
CREATE OPERATOR oracompat.!~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = oracompat.not_like);

-- TRUNC of a DATE is a DATE, so that day arithmetic on it stays in days.
CREATE FUNCTION oracompat.trunc(v timestamp) RETURNS oracle.date LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc('day', v)::oracle.date $$;
CREATE FUNCTION oracompat.trunc(v timestamp, fmt text) RETURNS oracle.date LANGUAGE sql IMMUTABLE AS
$$ SELECT oracle.trunc(v, fmt)::oracle.date $$;
CREATE FUNCTION oracompat.trunc(v numeric, places integer DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_catalog.trunc(v, places) $$;
CREATE FUNCTION oracompat.trunc(v double precision, places integer DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_catalog.trunc(v::numeric, places) $$;

-- Oracle's SYSDATE: the statement's time, to the second, as a DATE.
CREATE FUNCTION oracompat.sysdate() RETURNS oracle.date LANGUAGE sql STABLE AS
$$ SELECT date_trunc('second', statement_timestamp())::timestamp(0)::oracle.date $$;

-- Package variables live in session settings named schema$package.variable.
CREATE FUNCTION oracompat.package_variable(name text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(current_setting(name, true), '') $$;
CREATE FUNCTION oracompat.set_package_variable(name text, value text) RETURNS void LANGUAGE sql AS
$$ SELECT set_config(name, COALESCE(value, ''), false); $$;

GRANT USAGE ON SCHEMA oracompat TO PUBLIC;
