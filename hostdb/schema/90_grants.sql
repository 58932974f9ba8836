-- The application's rights belong to role ZEMTA_USER.
DO $$
DECLARE
  s text;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
            WHERE nspname IN ('zemta', 'zemta_fis', 'zemta_mat', 'zemta_ven', 'zemta_pcp', 'zemta_pec')
               OR nspname LIKE 'zemta%$%'
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO zemta_user', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zemta_user', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO zemta_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO zemta_user', s);
  END LOOP;
END $$;
-- The host writes its session rows before any role is set.
GRANT USAGE ON SCHEMA zemta TO PUBLIC;
GRANT SELECT, INSERT, DELETE ON zemta.zemta_session TO PUBLIC;

-- Per-session tables: whoever reads them directly, a session reads and writes
-- its own rows only.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['zemta.clausula_in_sessao', 'zemta.zemta_session_dados',
                           'zemta_fis.inconsistencia_pendente'] LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY sessao_propria ON %s USING (sessao = zemta.sessao_atual()) '
                   'WITH CHECK (sessao = zemta.sessao_atual())', t);
  END LOOP;
END $$;
