-- The procedures that create the records of a physical check.

-- A new check of a purchase order's receipt, with one item per material of
-- the order. When the order already has an open check (another clerk opened
-- the same waiting row a moment before), that check is the one to count and
-- nothing is created.
CREATE FUNCTION zemta_mat.gera_conferencia_fisica_oc(p_ano_ordem_compra numeric, p_numero_ordem_compra numeric)
RETURNS void LANGUAGE plpgsql AS
$$
DECLARE
  v_id numeric;
BEGIN
  PERFORM 1 FROM zemta_mat.ordem_compra
   WHERE ano_ordem_compra = p_ano_ordem_compra
     AND numero_ordem_compra = p_numero_ordem_compra
     AND aprovado = 'S'
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20001: Ordem de compra %/% não encontrada ou não aprovada.',
      p_ano_ordem_compra, p_numero_ordem_compra;
  END IF;
  IF EXISTS (SELECT 1 FROM zemta_mat.conferencia_fisica_oc
              WHERE ano_ordem_compra = p_ano_ordem_compra
                AND numero_ordem_compra = p_numero_ordem_compra
                AND situacao = 'A') THEN
    RETURN;
  END IF;
  INSERT INTO zemta_mat.conferencia_fisica_oc
         (ano_ordem_compra, numero_ordem_compra, situacao, usuario_criacao, data_criacao)
  VALUES (p_ano_ordem_compra, p_numero_ordem_compra, 'A', upper(session_user::text), oracompat.sysdate())
  RETURNING id_conferencia_fisica_oc INTO v_id;
  INSERT INTO zemta_mat.item_conferencia_fisica_oc
         (id_conferencia_fisica_oc, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade_conferida)
  SELECT v_id, p_ano_ordem_compra, p_numero_ordem_compra, i.codigo_material, 0
    FROM zemta_mat.item_compra i
   WHERE i.ano_ordem_compra = p_ano_ordem_compra
     AND i.numero_ordem_compra = p_numero_ordem_compra
   GROUP BY i.codigo_material
   ORDER BY min(i.sequencial_item);
END
$$;

-- The redispatch items of an order, one per material; counts already made stay.
CREATE FUNCTION zemta_mat.gera_ordem_compra_redespacho(p_ano_ordem_compra numeric, p_numero_ordem_compra numeric)
RETURNS void LANGUAGE plpgsql AS
$$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM zemta_mat.ordem_compra
                  WHERE ano_ordem_compra = p_ano_ordem_compra
                    AND numero_ordem_compra = p_numero_ordem_compra
                    AND redespacho = 1) THEN
    RAISE EXCEPTION 'ORA-20002: Ordem de compra %/% não é de redespacho.',
      p_ano_ordem_compra, p_numero_ordem_compra;
  END IF;
  INSERT INTO zemta_mat.ordem_compra_redespacho
         (ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade_conferida)
  SELECT p_ano_ordem_compra, p_numero_ordem_compra, i.codigo_material, 0
    FROM zemta_mat.item_compra i
   WHERE i.ano_ordem_compra = p_ano_ordem_compra
     AND i.numero_ordem_compra = p_numero_ordem_compra
   GROUP BY i.codigo_material
   ORDER BY min(i.sequencial_item)
  ON CONFLICT (ano_ordem_compra, numero_ordem_compra, codigo_material) DO NOTHING;
END
$$;
