-- Demo data: dates are relative to the day of loading, so that the list
-- screen, which opens on the server's date, shows a busy day.

-- Access key of an NF-e: state, year and month, issuer (an alphanumeric CNPJ
-- keeps its letters), model 55, series, number, emission type, code and the
-- modulo-11 check digit, each character counting as its code minus 48.
CREATE FUNCTION pg_temp.chave_nfe(uf int, emissao date, cnpj text, serie int, numero int) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  k text := lpad(uf::text, 2, '0') || to_char(emissao, 'YYMM') || lpad(regexp_replace(upper(cnpj), '[^0-9A-Z]', '', 'g'), 14, '0')
            || '55' || lpad(serie::text, 3, '0') || lpad(numero::text, 9, '0') || '1' || lpad((numero * 7919 % 100000000)::text, 8, '0');
  soma int := 0; peso int := 2; r int;
BEGIN
  FOR i IN REVERSE 43..1 LOOP
    soma := soma + (ascii(substr(k, i, 1)) - 48) * peso;
    peso := CASE WHEN peso = 9 THEN 2 ELSE peso + 1 END;
  END LOOP;
  r := soma % 11;
  RETURN k || CASE WHEN r < 2 THEN '0' ELSE (11 - r)::text END;
END
$$;

INSERT INTO zemta_fis.empresa (codigo_empresa, razao_social, cnpj, codigo_uf) VALUES
  (1, 'ZEMTA ALIMENTOS S/A - MATRIZ', '11.222.333/0001-81', 52),
  (2, 'ZEMTA ALIMENTOS S/A - FRIGORÍFICO ANÁPOLIS', '11.222.333/0002-62', 52),
  (3, 'ZEMTA DISTRIBUIDORA DE CARNES LTDA', '44.555.666/0001-02', 35),
  (4, 'ZEMTA LOGÍSTICA LTDA', '77.888.999/0001-33', 50);

-- The demo user works with companies 1, 2 and 3; the operator with 2 only.
INSERT INTO zemta.usuario_empresa VALUES ('ZEMTA$ADMIN', 1), ('ZEMTA$ADMIN', 2), ('ZEMTA$ADMIN', 3),
                                         ('ZEMTA$OPERADOR', 2);

INSERT INTO zemta_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, codigo_uf) VALUES
  (101, 'EMBALAGENS PLANALTO S/A',              '12.345.678/0001-95', NULL,                 52),
  (102, 'EMBALAGENS PLANALTO S/A - FILIAL SP',  '12.345.678/0002-76', '12.345.678/0001-95', 35),
  (103, 'EMBALAGENS PLANALTO S/A - FILIAL MS',  '12.345.678/0003-57', '12.345.678/0001-95', 50),
  (201, 'QUÍMICA LIMPEZA TOTAL LTDA',           '98.765.432/0001-10', NULL,                 41),
  (301, 'JOSÉ DA SILVA SAL MINERAL (PRODUTOR)', '123.456.789-09',     NULL,                 52),
  (401, 'TRANSPORTES RÁPIDO CERRADO LTDA',      '55.444.333/0001-22', NULL,                 52),
  -- A network with alphanumeric CNPJs (the branch typed in lower case, without
  -- punctuation), and another network whose CNPJ has the same digits.
  (501, 'RÓTULOS NOVA ERA S/A',                 '12.ABC.345/0001-88', NULL,                 31),
  (502, 'RÓTULOS NOVA ERA S/A - FILIAL DF',     '12abc34501de35',     '12.ABC.345/0001-88', 53),
  (503, 'GRÁFICA ABN EMBALAGENS LTDA',          '12.ABN.345/0001-88', NULL,                 41);

INSERT INTO zemta_mat.material (codigo_material, nome, codigo_unidade_medida) VALUES
  (5001, 'CAIXA PAPELÃO 60X40X20', 'UN'),
  (5002, 'FILME STRETCH 500MM', 'RL'),
  (5003, 'BANDEJA ISOPOR 2KG', 'UN'),
  (5004, 'DETERGENTE ALCALINO CLORADO', 'L'),
  (5005, 'LUVA NITRÍLICA G', 'PAR'),
  (5006, 'SAL GROSSO 25KG', 'SC'),
  (5007, 'ETIQUETA TÉRMICA 100X150', 'RL'),
  (5008, 'SACO VÁCUO 30X40', 'MIL');

-- Bar codes of every material: the unit's EAN-13 and, for material bought in
-- boxes, the box's DUN-14 with its units.
INSERT INTO zemta_mat.material_codigo_barras (codigo_barras, codigo_material, quantidade_embalagem) VALUES
  ('07891000000014', 5001, 1), ('17891000000011', 5001, 25),
  ('07891000000021', 5002, 1),
  ('07891000000038', 5003, 1), ('17891000000035', 5003, 100),
  ('07891000000045', 5004, 1),
  ('07891000000052', 5005, 1), ('17891000000059', 5005, 50),
  ('07891000000069', 5006, 1),
  ('07891000000076', 5007, 1),
  ('07891000000083', 5008, 1);

-- Product codes of supplier 101 already paired with our materials.
INSERT INTO zemta_mat.material_fornecedor (codigo_fornecedor, codigo_produto, unidade_comercial, codigo_material,
                                          fator_conversao, usuario_inclusao, data_inclusao) VALUES
  (101, 'FS-500', 'RL', 5002, 1, 'ZEMTA$ADMIN', current_date);

INSERT INTO zemta_mat.local_entrega VALUES (1, 'ALMOXARIFADO CENTRAL'), (2, 'DOCA 3 - EXPEDIÇÃO'), (3, 'ALMOXARIFADO FRIGORÍFICO');

INSERT INTO zemta_ven.layout_exp (id_layout_exp, descricao, sql) VALUES
  (900, 'ETIQUETA MATERIAL ALMOXARIFADO',
   'SELECT M.CODIGO_MATERIAL, M.NOME FROM ZEMTA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL');

-- Company 1 labels its material with a ZPL template at the three printer
-- resolutions; its bar code carries the piece count ("(2)" material, "(Q)" pieces).
INSERT INTO zemta_ven.layout_exp (id_layout_exp, descricao, novo_layout, sql,
                                  layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES
  (901, 'ETIQUETA MATERIAL ZPL', 1,
   'SELECT M.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA UNIDADE, :QUANTIDADE QUANTIDADE,' || chr(10) ||
   '       ''(2)'' || LPAD(M.CODIGO_MATERIAL, 8, ''0'') || ''(Q)'' || LPAD(:QUANTIDADE , 4, ''0'') CODIGO_BARRAS' || chr(10) ||
   '  FROM ZEMTA_MAT.MATERIAL M' || chr(10) ||
   ' WHERE M.CODIGO_MATERIAL = TO_NUMBER(:CODIGO_PRODUTO)',
   '^XA^CI28^FO20,20^A0N,28,28^FD<<NOME>>^FS^FO20,60^A0N,22,22^FDMaterial <<CODIGO_MATERIAL>> - <<QUANTIDADE>> <<UNIDADE>>^FS^FO20,100^BCN,70,Y,N,N^FD<<CODIGO_BARRAS>>^FS^XZ',
   '^XA^CI28^FO30,30^A0N,42,42^FD<<NOME>>^FS^FO30,90^A0N,33,33^FDMaterial <<CODIGO_MATERIAL>> - <<QUANTIDADE>> <<UNIDADE>>^FS^FO30,150^BCN,105,Y,N,N^FD<<CODIGO_BARRAS>>^FS^XZ',
   '^XA^CI28^FO60,60^A0N,84,84^FD<<NOME>>^FS^FO60,180^A0N,66,66^FDMaterial <<CODIGO_MATERIAL>> - <<QUANTIDADE>> <<UNIDADE>>^FS^FO60,300^BCN,210,Y,N,N^FD<<CODIGO_BARRAS>>^FS^XZ');

-- Company 2 labels with an export layout: free records (one line each,
-- trimmed fields) and a fixed one (fields filled up to their size).
INSERT INTO zemta_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, novo_layout, sql) VALUES
  (902, 'ETIQUETA MATERIAL EXPORTACAO', 'ETQ', 'TXT', 'E', 0,
   'SELECT M.CODIGO_MATERIAL, M.NOME, :QUANTIDADE QUANTIDADE, :NUMERO_CAIXA NUMERO_CAIXA,' || chr(10) ||
   '       ''(2)'' || LPAD(M.CODIGO_MATERIAL, 8, ''0'') || ''(Q)'' || LPAD(:QUANTIDADE , 4, ''0'') CODIGO_BARRAS' || chr(10) ||
   '  FROM ZEMTA_MAT.MATERIAL M' || chr(10) ||
   ' WHERE M.CODIGO_MATERIAL = TO_NUMBER(:CODIGO_PRODUTO)');
INSERT INTO zemta_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
  (9021, 902, 1, 0), (9022, 902, 2, 1), (9023, 902, 3, 0), (9024, 902, 4, 0);
INSERT INTO zemta_ven.layout_exp_campo
  (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome, elimina_espaco_vazio) VALUES
  (90211, 9021, 1, 'C', NULL, NULL, '^XA^CI27', 'INICIO', 0),
  (90221, 9022, 1, 'C', NULL, 21, '^FO20,20^A0N,28,28^FD', 'TEXTO', 0),
  (90222, 9022, 2, 'V', NULL, 40, 'NOME', 'NOME', 0),
  (90223, 9022, 3, 'C', NULL, 3, '^FS', 'FIM', 0),
  (90231, 9023, 1, 'C', NULL, NULL, '^FO20,70^A0N,22,22^FDCaixa ', 'TEXTO', 0),
  (90232, 9023, 2, 'V', NULL, NULL, 'NUMERO_CAIXA', 'CAIXA', 1),
  (90233, 9023, 3, 'C', NULL, NULL, ' - Pecas ', 'TEXTO', 0),
  (90234, 9023, 4, 'V', '9990', NULL, 'QUANTIDADE', 'PECAS', 1),
  (90235, 9023, 5, 'C', NULL, NULL, '^FS^FO20,110^BCN,70,Y,N,N^FD', 'TEXTO', 0),
  (90236, 9023, 6, 'V', NULL, NULL, 'CODIGO_BARRAS', 'BARRAS', 1),
  (90237, 9023, 7, 'C', NULL, NULL, '^FS', 'FIM', 0),
  (90241, 9024, 1, 'C', NULL, NULL, '^XZ', 'FIM', 0);

INSERT INTO zemta_mat.parametro_materiais VALUES (1, 901), (2, 902);
-- Bar-code types: 0 "Simples" (one piece per label), 1 "Prefixo 2".
INSERT INTO zemta_mat.material_saida_codbarras VALUES
  (5001, 1, 0), (5002, 1, 1), (5003, 1, NULL), (5007, 1, 0), (5001, 2, 0), (5004, 2, 1);

-- A labelling station of company 1 with a 300 dpi printer; production lines
-- of company 2, one with and one without its factory code; box numbers of
-- company 2 carry the factory code.
INSERT INTO zemta_pcp.parametro_balanca VALUES (1, 1, 'ESTACAO-DEMO', '2');
INSERT INTO zemta_pcp.linha_producao VALUES (1, 2, 'LINHA 1 - DESOSSA', '015', 'D'), (2, 2, 'LINHA 2 - MIUDOS', NULL, 'T'),
  (3, 2, 'LINHA 3 - ABATE', '016', 'M');
INSERT INTO zemta_pcp.parametro_numero_etiqueta VALUES (2, NULL, 1);
UPDATE zemta_fis.empresa SET sif = '1234' WHERE codigo_empresa IN (1, 2);

-- Orders: (number, company, supplier, days from today, approved, redispatch,
-- redispatch situation, process, materials and quantities).
CREATE TEMP TABLE demo_ordem (
  numero int, empresa int, fornecedor int, dias int, aprovado text, redespacho int,
  sit_redespacho text, processo int, itens int[][]
);
INSERT INTO demo_ordem VALUES
  (1001, 1, 101,   0, 'S', 0, NULL, NULL, '{{5001,500},{5002,20}}'),        -- first check awaited
  (1002, 1, 102,   0, 'S', 0, NULL, NULL, '{{5003,1000},{5007,30}}'),       -- open check, invoice of a branch
  (1003, 1, 201,   0, 'S', 0, NULL, NULL, '{{5004,200},{5005,100}}'),       -- closed check, invoice open
  (1004, 1, 101,  -1, 'S', 0, NULL, 77,   '{{5001,800},{5008,10}}'),        -- concluded, partial receipt due
  (1005, 1, 103,  -1, 'S', 0, NULL, 77,   '{{5002,40}}'),                   -- same purchase process
  (1006, 1, 201,  -2, 'S', 0, NULL, NULL, '{{5004,50}}'),                   -- invoice cancelled
  (1007, 1, 101,  -2, 'S', 0, NULL, NULL, '{{5001,300}}'),                  -- invoice in divergence
  (1008, 1, 102,  -3, 'S', 0, NULL, NULL, '{{5003,600}}'),                  -- invoice with a warning
  (1009, 1, 301,  -3, 'S', 0, NULL, NULL, '{{5006,80}}'),                   -- invoice denied, CPF supplier
  (1010, 1, 201,   1, 'S', 0, NULL, NULL, '{{5005,250}}'),
  (1011, 1, 101,   7, 'S', 0, NULL, NULL, '{{5001,1000},{5003,2000}}'),
  (1012, 1, 201, -15, 'S', 0, NULL, NULL, '{{5004,120}}'),
  (1013, 1, 103,  20, 'S', 0, NULL, NULL, '{{5008,5}}'),
  (1014, 1, 101,   0, 'N', 0, NULL, NULL, '{{5001,10}}'),                   -- not approved: never listed
  (1015, 1, 102,  -1, 'S', 0, NULL, 77,   '{{5003,300}}'),                  -- process 77, first check awaited
  (1016, 1, 502,   0, 'S', 0, NULL, NULL, '{{5007,40},{5001,200}}'),       -- first check awaited, alphanumeric branch
  (2001, 1, 102,   0, 'S', 1, NULL, NULL, '{{5001,400},{5002,10}}'),        -- redispatch awaited (NULL)
  (2002, 1, 201,   0, 'S', 1, 'P',  NULL, '{{5004,90}}'),                   -- redispatch awaited ("P")
  (2003, 1, 101,   0, 'S', 1, 'F',  NULL, '{{5003,700}}'),                  -- redispatch counted
  (2004, 1, 103,   0, 'S', 1, 'A',  NULL, '{{5002,60},{5007,12}}'),         -- accepted: check awaited
  (2005, 1, 201,   0, 'S', 1, 'R',  NULL, '{{5005,40}}'),                   -- refused
  (2006, 1, 101,  -1, 'S', 1, 'C',  NULL, '{{5001,150}}'),                  -- concluded, with its check
  (3001, 2, 101,   0, 'S', 0, NULL, NULL, '{{5001,900}}'),
  (3002, 2, 201,   2, 'S', 0, NULL, NULL, '{{5004,30}}'),
  (3003, 3, 102,   0, 'S', 0, NULL, NULL, '{{5003,50}}'),
  (3004, 4, 101,   0, 'S', 0, NULL, NULL, '{{5001,75}}');                   -- company the demo user may not see

INSERT INTO zemta_mat.ordem_compra
  (ano_ordem_compra, numero_ordem_compra, codigo_empresa, codigo_fornecedor, data_emissao, previsao_entrega,
   aprovado, redespacho, situacao_redespacho, data_chegada_redespacho, documento_redespacho,
   usuario_fechamento_redespacho, data_fechamento_redespacho, ano_processo, numero_processo,
   sequencial_local_entrega, numero_ordem, data_criacao, usuario_criacao, direta, sequencial_transportadora)
SELECT extract(year FROM current_date), o.numero, o.empresa, o.fornecedor,
       current_date + o.dias - 10, current_date + o.dias,
       o.aprovado, o.redespacho, o.sit_redespacho,
       CASE WHEN o.redespacho = 1 THEN current_date + o.dias END,
       CASE WHEN o.redespacho = 1 THEN 'CTE-' || (40000 + o.numero) END,
       CASE WHEN o.sit_redespacho IN ('F', 'A', 'C') THEN 'ZEMTA$ADMIN' END,
       CASE WHEN o.sit_redespacho IN ('F', 'A', 'C') THEN current_date + o.dias END,
       CASE WHEN o.processo IS NOT NULL THEN extract(year FROM current_date) END, o.processo,
       CASE WHEN o.numero % 3 = 0 THEN NULL ELSE 1 + o.numero % 2 END,
       'OC-' || o.numero, current_date + o.dias - 10, 'COMPRADOR', 'N',
       CASE WHEN o.redespacho = 1 THEN 401 END
  FROM demo_ordem o;

INSERT INTO zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra, sequencial_item, codigo_material, quantidade, quantidade_recebida)
SELECT extract(year FROM current_date), o.numero, i, o.itens[i][1], o.itens[i][2],
       CASE WHEN o.processo = 77 AND i = 1 THEN o.itens[i][2] / 2 ELSE 0 END
  FROM demo_ordem o, generate_subscripts(o.itens, 1) i;

-- A delivery recorded against the first order of process 77 makes the
-- process due for a further partial receipt.
INSERT INTO zemta_mat.ordem_compra_entregue
SELECT nextval('zemta_mat.sq_ordem_compra_entregue'), extract(year FROM current_date), 1004, current_date - 1;

-- Entry invoices: (order, supplier, number, series, situation).
CREATE TEMP TABLE demo_nota (ordem int, fornecedor int, numero int, serie int, situacao text, sit_conferencia text);
INSERT INTO demo_nota VALUES
  (1003, 201, 5501, 1, 'A', 'F'),
  (1004, 101, 8810, 1, 'F', 'C'),
  (1005, 103, 8811, 2, 'F', 'C'),
  (1006, 201, 5502, 1, 'C', 'F'),
  (1007, 101, 8812, 1, 'D', 'F'),
  (1008, 102, 7720, 3, 'V', 'F'),
  (1009, 301,   45, 1, 'R', 'F'),
  (2006, 101, 8813, 1, 'F', 'C');

INSERT INTO zemta_mat.nota_entrada
  (sequencial_nota_entrada, nota_entrada, serie, codigo_fornecedor, codigo_empresa, situacao, data_emissao, chave_acesso_nfe)
SELECT nextval('zemta_mat.sq_nota_entrada'), n.numero, n.serie::text, n.fornecedor, 1, n.situacao, current_date - 2,
       pg_temp.chave_nfe(f.codigo_uf::int, current_date - 2, f.cgc, n.serie, n.numero)
  FROM demo_nota n JOIN zemta_mat.fornecedor f ON f.codigo_fornecedor = n.fornecedor;

-- Checks: the closed and concluded ones carry their invoice and closing data.
INSERT INTO zemta_mat.conferencia_fisica_oc
  (ano_ordem_compra, numero_ordem_compra, situacao, usuario_criacao, data_criacao,
   numero_nota_entrada, serie, chave_acesso_nfe, codigo_fornecedor_nota, sequencial_nota_entrada,
   usuario_fechamento, data_fechamento)
SELECT extract(year FROM current_date), n.ordem, n.sit_conferencia, 'ZEMTA$ADMIN', current_date - 2,
       ne.nota_entrada, ne.serie, ne.chave_acesso_nfe, ne.codigo_fornecedor, ne.sequencial_nota_entrada,
       'ZEMTA$ADMIN', current_date - 1
  FROM demo_nota n JOIN zemta_mat.nota_entrada ne ON ne.nota_entrada = n.numero AND ne.codigo_fornecedor = n.fornecedor
 ORDER BY n.ordem;

-- An open check counted halfway, with the invoice of a branch typed in.
INSERT INTO zemta_mat.conferencia_fisica_oc
  (ano_ordem_compra, numero_ordem_compra, situacao, usuario_criacao, data_criacao)
VALUES (extract(year FROM current_date), 1002, 'A', 'ZEMTA$OPERADOR', current_date);

INSERT INTO zemta_mat.item_conferencia_fisica_oc
  (id_conferencia_fisica_oc, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade_conferida)
SELECT c.id_conferencia_fisica_oc, c.ano_ordem_compra, c.numero_ordem_compra, i.codigo_material,
       CASE WHEN c.situacao = 'A' AND i.sequencial_item > 1 THEN 0 ELSE i.quantidade END
  FROM zemta_mat.conferencia_fisica_oc c
  JOIN zemta_mat.item_compra i ON i.ano_ordem_compra = c.ano_ordem_compra AND i.numero_ordem_compra = c.numero_ordem_compra;

-- Redispatch counts made earlier.
INSERT INTO zemta_mat.ordem_compra_redespacho (ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade_conferida)
SELECT i.ano_ordem_compra, i.numero_ordem_compra, i.codigo_material, i.quantidade
  FROM zemta_mat.item_compra i
 WHERE i.numero_ordem_compra IN (2003, 2004, 2005, 2006);

-- Valid access keys for the demo suppliers, to type or scan at the check.
CREATE TABLE zemta_mat.demo_chave_nfe AS
SELECT f.codigo_fornecedor, f.razao_social,
       pg_temp.chave_nfe(f.codigo_uf::int, current_date, f.cgc, 1, 90000 + f.codigo_fornecedor::int) AS chave_acesso_nfe
  FROM zemta_mat.fornecedor f;
COMMENT ON TABLE zemta_mat.demo_chave_nfe IS 'Valid NF-e access keys of the demo suppliers (number 90000 + supplier, series 1).';
GRANT SELECT ON zemta_mat.demo_chave_nfe TO zemta_user;

ANALYZE;
