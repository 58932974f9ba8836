-- One production line of company 2 (deboning, line 1) with what every check
-- of its labels reads: production order 500 is started, 501 is a generic
-- order not started yet. Lots 1001-1007 are its output so far.
--
-- Traceable pieces of item 5001 (PIC01, factor 2): 5 deboning weighings and
-- 2 qualifying carcasses make 7 heads = 14 pieces; boxed so far 6 of PIC01,
-- 2 of ALC01 (another product of the group, factor 1 → 2 heads = 4 pieces)
-- and 1 of COS01 (composition of PIC01): 3 pieces remain.
-- Return balance of PIC01 on order 500: 40 kg of trimmings entered, 15 kg
-- returned: 25 kg. Traced raw material 1 (carcass, KG): 500 kg received,
-- 300 kg produced: 200 kg left.

INSERT INTO zemta_mat.almoxarifado VALUES (10, 2, 'CÂMARA FRIA 1');
INSERT INTO zemta_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_almoxarifado) VALUES
  (6001, 'CARCAÇA BOVINA', 'KG', 10),
  (6002, 'CORTES BOVINOS', 'KG', 10);
-- Their bar codes: the unit's EAN-13 and the variable-weight GTIN (indicator
-- 9) whose labels carry the net weight.
INSERT INTO zemta_mat.material_codigo_barras (codigo_barras, codigo_material, quantidade_embalagem) VALUES
  ('07891000000090', 6001, 1), ('97891000000093', 6001, 1),
  ('07891000000106', 6002, 1), ('97891000000109', 6002, 1);
UPDATE zemta_mat.parametro_materiais SET dias_futuros_estoque = 2 WHERE codigo_empresa = 2;

INSERT INTO zemta_pcp.grupo VALUES (1, 'BOVINOS');
INSERT INTO zemta_pcp.familia VALUES (1, 1, 'CORTES DO TRASEIRO');
INSERT INTO zemta_pcp.familia_materia_prima VALUES (1, 1, 6001, 55.0);

-- (sequence, code, description, unit, material, group, family, piece kind)
INSERT INTO zemta_ven.produto VALUES
  (100, 'PIC01', 'PICANHA BOVINA', 'KG', 6002, 1, 1, 'NOBRE'),
  (101, 'ALC01', 'ALCATRA BOVINA', 'KG', 6002, 1, 1, 'NOBRE'),
  (102, 'FRA01', 'FRALDINHA BOVINA', 'KG', 6002, 1, NULL, 'NOBRE'),
  (103, 'COS01', 'COSTELA BOVINA', 'KG', 6002, NULL, NULL, 'OSSO'),
  (900, 'CAR01', 'CARCAÇA BOVINA', 'KG', 6001, NULL, NULL, 'CARCACA'),
  (901, 'RET01', 'RETALHO BOVINO', 'KG', NULL, NULL, NULL, 'RETALHO');
INSERT INTO zemta_ven.produto_pcp VALUES
  (100, 1, 'PICANHA BOVINA'), (100, 2, 'BEEF RUMP CAP'), (101, 1, 'ALCATRA BOVINA'), (102, 1, 'FRALDINHA BOVINA'),
  (103, 1, 'COSTELA BOVINA');
INSERT INTO zemta_pcp.grupo_materia_prima VALUES (1, 900);
INSERT INTO zemta_pcp.familia_composicao_produto VALUES (1, 100, NULL, 103);

INSERT INTO zemta_pcp.tabela_pcp VALUES
  (500, 2, current_date, current_date - 1, 'I'),
  (501, 2, current_date, current_date - 1, 'A');
-- (item, order, product, situation, to produce, produced by hand, tolerance %, pieces per head)
INSERT INTO zemta_pcp.item_tabela_pcp VALUES
  (5001, 500, 100, 'A', 100, 0, 10, 2),
  (5002, 500, 101, 'P', 100, 0, NULL, NULL),
  (5003, 500, 102, 'C', 50, 0, NULL, NULL),
  (5004, 500, 103, 'A', 50, 5, NULL, NULL),
  (5005, 501, 101, 'A', 2, 0, 0, 1);
INSERT INTO zemta_pcp.ordem_producao VALUES (700, 500, 1, NULL), (701, 501, 1, NULL);
INSERT INTO zemta_pcp.parametro_lote VALUES (1, 2026, 2);

-- Raw material of order 500: carcasses and trimmings weighed at deboning.
INSERT INTO zemta_pec.pesagem_desossa VALUES
  (1, 700, 900, 100), (2, 700, 900, 100), (3, 700, 900, 100), (4, 700, 901, 20), (5, 700, 901, 20);
INSERT INTO zemta_pcp.parametros VALUES (1, 2);
INSERT INTO zemta_pcp.parametros_produto_retorno VALUES (1, 1, 100, 'RETALHO');
INSERT INTO zemta_pec.entrada_desossa_retorno VALUES (1, 700, 15);

-- Carcasses of the slaughter line for item 5001: one sold for export
-- (SISBOV, "EX"), one of the same sale that does not qualify ("NR"), one
-- without a sale bought for the domestic market.
INSERT INTO zemta_pec.destino_abate VALUES (1, 'MERCADO INTERNO', 'N', 1, 'D'), (2, 'UNIÃO EUROPEIA', 'S', 0, 'E');
INSERT INTO zemta_pec.ordem_compra_gado VALUES (1, 1);
INSERT INTO zemta_pec.lote_abate VALUES (1, 1, current_date - 1, 2), (2, 1, current_date - 1, 2);
INSERT INTO zemta_ven.ordem_venda VALUES (1, 2);
INSERT INTO zemta_pec.registro_abate (cracha, data_abate, codigo_empresa, id_lote_abate, id_ordem_venda)
  OVERRIDING SYSTEM VALUE VALUES ('9001', current_date - 1, 2, 1, 1), ('9002', current_date - 1, 2, 1, NULL);
INSERT INTO zemta_pec.carcaca_pesagem
SELECT n, r.id_registro_abate, current_date - 1, 2, 3, 5001, c, 250
  FROM (VALUES (1, '9001', 'EX'), (2, '9001', 'NR'), (3, '9002', 'NR')) v(n, cracha, c)
  JOIN zemta_pec.registro_abate r ON r.cracha = v.cracha;

-- A traced receipt of carcasses.
INSERT INTO zemta_ven.recepcao_produto VALUES (1, 9001, current_date - 2);
INSERT INTO zemta_pcp.recepcao_item_rastreado VALUES (1, 1, 900, 0);
SELECT setval('zemta_ven.sq_recepcao_produto', 1000), setval('zemta_pcp.sq_recepcao_item_rastreado', 1000);

INSERT INTO zemta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
                                    quantidade, id_tabela_pcp, id_item_tabela_pcp, id_rastreio_origem,
                                    id_item_recepcao_produto, id_linha_producao, producao) VALUES
  (1001, '00001001015', current_date, 100, 10, 3, 500, 5001, NULL, NULL, 1, 1),
  (1002, '00001002015', current_date, 100, 10, 3, 500, 5001, NULL, NULL, 1, 1),
  (1003, '00001003015', current_date, 101, 8, 2, 500, 5002, NULL, NULL, 1, 1),
  (1004, '00001004015', current_date, 103, 6, 1, 500, 5004, NULL, NULL, 1, 1),
  (1005, '00001005015', current_date - 2, 900, 500, 2, NULL, NULL, 1, 1, NULL, 0),
  (1006, '00001006015', current_date, 103, 300, 1, 501, NULL, 1, NULL, 1, 1),
  (1007, '00001007015', current_date, 101, 5, 1, 501, 5005, NULL, NULL, 1, 1);
SELECT setval('zemta_pcp.sq_lote_entrada', 5000);

-- Shelves of PIC01 in aisle A and a loose shelf in aisle B, three positions each.
INSERT INTO zemta_pcp.prateleira VALUES (1, 1, 100, 'A'), (2, 2, 100, 'A'), (3, 1, NULL, 'B');
INSERT INTO zemta_pcp.item_prateleira
SELECT p * 10 + o, p, o, NULL FROM generate_series(1, 3) p, generate_series(1, 3) o;
UPDATE zemta_pcp.item_prateleira SET id_lote_entrada = 1001 WHERE id_item_prateleira = 11;

-- The line's box label: product, box number and weight, the box number as a bar code.
INSERT INTO zemta_ven.layout_exp (id_layout_exp, descricao, novo_layout, sql, layout_etiqueta) VALUES
  (903, 'ETIQUETA CAIXA PRODUÇÃO', 1,
   'SELECT P.DESCRICAO, :NUMERO_CAIXA NUMERO_CAIXA, TO_CHAR(:PESO_LIQUIDO, ''FM99990D000'') PESO '
   || 'FROM ZEMTA_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO',
   '^XA^CI28^FO20,20^A0N,32,32^FD<<DESCRICAO>>^FS^FO20,60^A0N,24,24^FDCaixa <<NUMERO_CAIXA>> - <<PESO>> kg^FS'
   || '^FO20,100^BCN,80,Y,N,N^FD<<NUMERO_CAIXA>>^FS^XZ');

INSERT INTO zemta_pcp.etiqueta_interna VALUES (1, 'INT0001', NULL), (2, 'INT0002', NULL);
ANALYZE;
