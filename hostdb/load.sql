-- Host database of the ERP, as the check module relies on it.
-- Run by scripts/pgctl load as the superuser; it sets the demo user's password apart.
\set ON_ERROR_STOP 1
\ir schema/00_roles_and_compat.sql
\ir schema/10_zemta.sql
\ir schema/20_zemta_fis.sql
\ir schema/30_zemta_mat.sql
\ir schema/40_zemta_ven_pcp.sql
\ir schema/45_zemta_pcp_producao.sql
\ir schema/50_check_routines.sql
\ir schema/90_grants.sql
\ir demo/demo_data.sql
\ir demo/production_line.sql
