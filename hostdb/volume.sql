-- Fills a copy of the host database with a large, realistic volume for the
-- benchmarks: :orders purchase orders over two years in four companies, with
-- their items, deliveries, checks, counted items, invoices and redispatches.
-- Run by scripts/pgctl load-volume N on a copy of the template.
\set ON_ERROR_STOP 1
SET search_path = "$user", public, oracompat, oracle, pg_catalog;
SELECT setseed(0.42);

-- 150 networks: a head office each, a third of them with up to four branches.
INSERT INTO zemta_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, codigo_uf)
SELECT 10000 + n * 10 + b,
       'FORNECEDOR ' || n || CASE WHEN b > 0 THEN ' - FILIAL ' || b ELSE '' END,
       lpad((10000000 + n)::text, 8, '0') || lpad((b + 1)::text, 4, '0') || lpad(((n + b) % 100)::text, 2, '0'),
       CASE WHEN b > 0 THEN lpad((10000000 + n)::text, 8, '0') || '0001' || lpad((n % 100)::text, 2, '0') END,
       (ARRAY[35, 41, 50, 52, 31])[1 + n % 5]
  FROM generate_series(1, 150) n, generate_series(0, 4) b
 WHERE b = 0 OR n % 3 = 0;

INSERT INTO zemta_mat.material (codigo_material, nome, codigo_unidade_medida)
SELECT 20000 + m, 'MATERIAL DE CONSUMO ' || m, (ARRAY['UN', 'KG', 'CX', 'L', 'RL', 'PAR'])[1 + m % 6]
  FROM generate_series(1, 300) m;

CREATE TEMP TABLE v_ordem AS
WITH f AS (SELECT array_agg(codigo_fornecedor ORDER BY codigo_fornecedor) AS codigos FROM zemta_mat.fornecedor)
SELECT i AS numero,
       1 + i % 4 AS empresa,
       f.codigos[1 + (i * 7919) % cardinality(f.codigos)] AS fornecedor,
       current_date - 730 + (i::bigint * 790 / :orders)::int AS previsao,
       i % 10 = 0 AS redespacho,
       random() AS sorte
  FROM generate_series(1, :orders) i, f;

INSERT INTO zemta_mat.ordem_compra
  (ano_ordem_compra, numero_ordem_compra, codigo_empresa, codigo_fornecedor, data_emissao, previsao_entrega,
   aprovado, redespacho, situacao_redespacho, data_chegada_redespacho, documento_redespacho,
   usuario_fechamento_redespacho, data_fechamento_redespacho, ano_processo, numero_processo, data_baixa,
   sequencial_local_entrega, numero_ordem, data_criacao, usuario_criacao, direta)
SELECT extract(year FROM o.previsao - 10), 100000 + o.numero, o.empresa, o.fornecedor, o.previsao - 10, o.previsao,
       CASE WHEN o.sorte < 0.97 THEN 'S' ELSE 'N' END,
       CASE WHEN o.redespacho THEN 1 ELSE 0 END,
       CASE WHEN o.redespacho THEN (ARRAY['P', 'F', 'A', 'R', 'C'])[1 + o.numero % 5] END,
       CASE WHEN o.redespacho THEN o.previsao END,
       CASE WHEN o.redespacho THEN 'CTE-' || o.numero END,
       CASE WHEN o.redespacho AND o.numero % 5 IN (1, 2, 4) THEN 'ZEMTA$ADMIN' END,
       CASE WHEN o.redespacho AND o.numero % 5 IN (1, 2, 4) THEN o.previsao END,
       extract(year FROM o.previsao - 10), o.numero / 3,
       CASE WHEN o.previsao < current_date - 60 THEN o.previsao + 5 END,
       1 + o.numero % 3, 'OC-' || o.numero, o.previsao - 10, 'COMPRADOR', 'N'
  FROM v_ordem o;

INSERT INTO zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra, sequencial_item, codigo_material,
                                   quantidade, quantidade_recebida)
SELECT oc.ano_ordem_compra, oc.numero_ordem_compra, s, 20001 + (oc.numero_ordem_compra::int * 13 + s * 37) % 300,
       10 + (oc.numero_ordem_compra % 50) * 10, CASE WHEN s = 1 THEN 10 + (oc.numero_ordem_compra % 50) * 5 ELSE 0 END
  FROM zemta_mat.ordem_compra oc, generate_series(1, 2 + (oc.numero_ordem_compra::int % 3)) s
 WHERE oc.numero_ordem_compra >= 100000;

INSERT INTO zemta_mat.ordem_compra_entregue
SELECT 1000000 + row_number() OVER (), ano_ordem_compra, numero_ordem_compra, previsao_entrega
  FROM zemta_mat.ordem_compra WHERE numero_ordem_compra >= 100000 AND numero_ordem_compra % 4 = 0;

-- Invoices for most past orders, in every situation.
INSERT INTO zemta_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, serie, codigo_fornecedor,
                                    codigo_empresa, situacao, data_emissao)
SELECT 1000000 + oc.numero_ordem_compra, oc.numero_ordem_compra, '1', oc.codigo_fornecedor, oc.codigo_empresa,
       (ARRAY['F', 'F', 'F', 'A', 'C', 'D', 'V', 'R'])[1 + oc.numero_ordem_compra::int % 8], oc.previsao_entrega
  FROM zemta_mat.ordem_compra oc
 WHERE oc.numero_ordem_compra >= 100000 AND oc.previsao_entrega < current_date AND oc.numero_ordem_compra % 10 < 7;

-- Checks: a concluded or closed one for past orders with an invoice, an open
-- one for some recent orders, and a second receipt for one order in ten.
INSERT INTO zemta_mat.conferencia_fisica_oc
  (id_conferencia_fisica_oc, ano_ordem_compra, numero_ordem_compra, situacao, usuario_criacao, data_criacao,
   numero_nota_entrada, serie, codigo_fornecedor_nota, sequencial_nota_entrada, usuario_fechamento, data_fechamento)
SELECT 1000000 + oc.numero_ordem_compra * 2 + r, oc.ano_ordem_compra, oc.numero_ordem_compra,
       CASE WHEN ne.situacao = 'F' THEN 'C' WHEN ne.situacao IS NOT NULL THEN 'F' ELSE 'A' END,
       'ZEMTA$ADMIN', oc.previsao_entrega,
       ne.nota_entrada, ne.serie, ne.codigo_fornecedor, ne.sequencial_nota_entrada,
       CASE WHEN ne.situacao IS NOT NULL THEN 'ZEMTA$ADMIN' END, CASE WHEN ne.situacao IS NOT NULL THEN oc.previsao_entrega END
  FROM zemta_mat.ordem_compra oc
  JOIN generate_series(0, 1) r ON r = 0 OR oc.numero_ordem_compra % 10 = 3
  LEFT JOIN zemta_mat.nota_entrada ne ON ne.sequencial_nota_entrada = 1000000 + oc.numero_ordem_compra
 WHERE oc.numero_ordem_compra >= 100000
   AND (ne.sequencial_nota_entrada IS NOT NULL OR oc.numero_ordem_compra % 10 = 8)
   AND (oc.redespacho = 0 OR oc.situacao_redespacho IN ('A', 'C'));

INSERT INTO zemta_mat.item_conferencia_fisica_oc
  (id_item_conferencia_fisica_oc, id_conferencia_fisica_oc, ano_ordem_compra, numero_ordem_compra,
   codigo_material, quantidade_conferida)
SELECT 1000000 + row_number() OVER (), c.id_conferencia_fisica_oc, c.ano_ordem_compra, c.numero_ordem_compra,
       i.codigo_material, CASE WHEN c.situacao = 'A' THEN 0 ELSE i.quantidade END
  FROM zemta_mat.conferencia_fisica_oc c
  JOIN zemta_mat.item_compra i ON i.ano_ordem_compra = c.ano_ordem_compra AND i.numero_ordem_compra = c.numero_ordem_compra
 WHERE c.id_conferencia_fisica_oc >= 1000000;

INSERT INTO zemta_mat.ordem_compra_redespacho (id_ordem_compra_redespacho, ano_ordem_compra, numero_ordem_compra,
                                               codigo_material, quantidade_conferida)
SELECT 1000000 + row_number() OVER (), i.ano_ordem_compra, i.numero_ordem_compra, i.codigo_material, i.quantidade
  FROM zemta_mat.item_compra i
  JOIN zemta_mat.ordem_compra oc USING (ano_ordem_compra, numero_ordem_compra)
 WHERE oc.redespacho = 1 AND oc.situacao_redespacho <> 'P' AND oc.numero_ordem_compra >= 100000
 GROUP BY i.ano_ordem_compra, i.numero_ordem_compra, i.codigo_material, i.quantidade
ON CONFLICT DO NOTHING;

SELECT setval('zemta_mat.sq_conferencia_fisica_oc', (SELECT max(id_conferencia_fisica_oc)::bigint FROM zemta_mat.conferencia_fisica_oc));
SELECT setval('zemta_mat.sq_item_conferencia_fisica_oc', (SELECT max(id_item_conferencia_fisica_oc)::bigint FROM zemta_mat.item_conferencia_fisica_oc));
SELECT setval('zemta_mat.sq_ordem_compra_redespacho', (SELECT max(id_ordem_compra_redespacho)::bigint FROM zemta_mat.ordem_compra_redespacho));
SELECT setval('zemta_mat.sq_nota_entrada', (SELECT max(sequencial_nota_entrada)::bigint FROM zemta_mat.nota_entrada));

-- A year of production of company 2 on four deboning lines: a production
-- order a line a day with ten products of one group, 200 deboning weighings
-- and 50 slaughtered carcasses each, and about 1,000,000 boxes (lots), a
-- tenth of them from traced raw material.
INSERT INTO zemta_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, codigo_fabrica, tipo_processo)
SELECT 10 + l, 2, 'DESOSSA ' || l, lpad((20 + l)::text, 3, '0'), 'D' FROM generate_series(1, 4) l;
INSERT INTO zemta_pcp.grupo SELECT 100 + g, 'GRUPO ' || g FROM generate_series(1, 4) g;
INSERT INTO zemta_pcp.familia SELECT 100 + g, 100 + g, 'FAMÍLIA ' || g FROM generate_series(1, 4) g;
INSERT INTO zemta_pcp.familia_materia_prima SELECT 100 + g, 100 + g, 6001, 50 FROM generate_series(1, 4) g;
INSERT INTO zemta_pcp.grupo_materia_prima SELECT 100 + g, 900 FROM generate_series(1, 4) g;
INSERT INTO zemta_ven.produto
SELECT 1000 + p, 'P' || (1000 + p), 'PRODUTO ' || p, 'KG', 6002, 101 + p % 4, 101 + p % 4,
       CASE WHEN p % 10 = 0 THEN 'RETALHO' ELSE 'NOBRE' END
  FROM generate_series(0, 39) p;
INSERT INTO zemta_ven.produto_pcp SELECT sequencial_produto, 1, descricao FROM zemta_ven.produto WHERE sequencial_produto >= 1000;
INSERT INTO zemta_pcp.familia_composicao_produto
SELECT 100 + p, 1000 + p, NULL, 1000 + (p + 4) % 40 FROM generate_series(0, 39, 5) p;
INSERT INTO zemta_pcp.parametros_produto_retorno SELECT 100 + p, 1, 1000 + p, 'RETALHO' FROM generate_series(0, 39) p;

CREATE TEMP TABLE v_producao AS
SELECT 100000 + d * 10 + l AS id_tabela_pcp, current_date - 365 + d AS dia, 10 + l AS linha, l - 1 AS grupo
  FROM generate_series(1, 365) d, generate_series(1, 4) l;
INSERT INTO zemta_pcp.tabela_pcp SELECT id_tabela_pcp, 2, dia, dia - 1, 'I' FROM v_producao;
-- The group's ten products: those whose number modulo 4 is the group.
INSERT INTO zemta_pcp.item_tabela_pcp
SELECT v.id_tabela_pcp * 100 + k, v.id_tabela_pcp, 1000 + v.grupo + 4 * k, 'A', 100000, 0, 5, 100
  FROM v_producao v, generate_series(0, 9) k;
INSERT INTO zemta_pcp.ordem_producao SELECT id_tabela_pcp, id_tabela_pcp, linha, NULL FROM v_producao;
INSERT INTO zemta_pec.pesagem_desossa
SELECT v.id_tabela_pcp * 1000 + w, v.id_tabela_pcp, CASE WHEN w % 5 = 0 THEN 901 ELSE 900 END, 20 + w % 80
  FROM v_producao v, generate_series(1, 200) w;
INSERT INTO zemta_pec.entrada_desossa_retorno SELECT id_tabela_pcp, id_tabela_pcp, 50 FROM v_producao;
INSERT INTO zemta_pec.registro_abate (id_registro_abate, cracha, data_abate, codigo_empresa, id_lote_abate, id_ordem_venda)
  OVERRIDING SYSTEM VALUE
SELECT v.id_tabela_pcp * 100 + c, lpad(c::text, 4, '0'), v.dia - 1, 2, 1, CASE WHEN c % 2 = 0 THEN 1 END
  FROM v_producao v, generate_series(1, 50) c;
INSERT INTO zemta_pec.carcaca_pesagem
SELECT v.id_tabela_pcp * 100 + c, v.id_tabela_pcp * 100 + c, v.dia - 1, 2, 3, v.id_tabela_pcp * 100 + c % 10,
       CASE WHEN c % 3 = 0 THEN 'NR' ELSE 'EX' END, 250
  FROM v_producao v, generate_series(1, 50) c;
INSERT INTO zemta_ven.recepcao_produto SELECT id_tabela_pcp, id_tabela_pcp, dia - 1 FROM v_producao;
INSERT INTO zemta_pcp.recepcao_item_rastreado SELECT id_tabela_pcp, id_tabela_pcp, 900, 0 FROM v_producao;
-- What was received of each traced item, then the boxes.
INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, quantidade,
                                    id_rastreio_origem, id_item_recepcao_produto, producao)
SELECT 10000000 + v.id_tabela_pcp, lpad((10000000 + v.id_tabela_pcp)::text, 8, '0'), v.dia - 1, 900, 100000, 400,
       v.id_tabela_pcp, v.id_tabela_pcp, 0
  FROM v_producao v;
INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, quantidade,
                                    id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, id_parametro_lote,
                                    id_rastreio_origem, data_validade, producao, nome_terminal)
SELECT 20000000 + n, lpad((20000000 + n)::text, 8, '0') || lpad((20 + v.linha - 10)::text, 3, '0'), v.dia,
       1000 + v.grupo + 4 * (n % 10), 5 + n % 25, 1 + n % 5, v.id_tabela_pcp, v.id_tabela_pcp * 100 + n % 10,
       v.linha, 1, CASE WHEN n % 10 = 0 THEN v.id_tabela_pcp END, v.dia + 90, 1, 'BALANCA-' || v.linha
  FROM v_producao v, generate_series(0, 684) b, LATERAL (SELECT (v.id_tabela_pcp - 100000) * 1000 + b AS n) x;
SELECT setval('zemta_pcp.sq_lote_entrada', 30000000);
SELECT setval('zemta_ven.sq_recepcao_produto', (SELECT max(id_recepcao_produto)::bigint FROM zemta_ven.recepcao_produto));
SELECT setval('zemta_pcp.sq_recepcao_item_rastreado',
              (SELECT max(id_recepcao_item_rastreado)::bigint FROM zemta_pcp.recepcao_item_rastreado));

VACUUM ANALYZE;
