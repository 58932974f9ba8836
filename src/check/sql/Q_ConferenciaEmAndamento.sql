-- The order's check in progress (open or closed, not concluded), by the
-- condition of the list's waiting rows (Qr_Compras): a check without
-- situation is none, so the order waits and gets a new check.
SELECT CFOC.ID_CONFERENCIA_FISICA_OC,
       CFOC.NUMERO_NOTA_ENTRADA,
       CFOC.SERIE,
       CFOC.CODIGO_FORNECEDOR_NOTA
  FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC CFOC
 WHERE CFOC.SITUACAO           <> 'C'
   AND CFOC.ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA
   AND CFOC.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA
 ORDER BY CFOC.ID_CONFERENCIA_FISICA_OC DESC
