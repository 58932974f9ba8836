SELECT /*PRG #8214*/ ROUND(T.QUANTIDADE_PC_ENTRADA_CONV - (T.QUANTIDADE_PC_SAIDA_PRODUTO +
       T.QUANTIDADE_PC_SAIDA_GRUPO + T.QUANTIDADE_PC_COMPOSICAO), 2) QUANTIDADE_PC_RESTANTE,
       T.QUANTIDADE_CABECA_ENTRADA,
       T.QUANTIDADE_PC_ENTRADA_CONV,
       T.QUANTIDADE_PC_SAIDA_PRODUTO,
       T.QUANTIDADE_PC_SAIDA_GRUPO,
       T.QUANTIDADE_PC_COMPOSICAO
  FROM (SELECT E.QUANTIDADE_CABECA_ENTRADA,
               E.QUANTIDADE_CABECA_ENTRADA * E.FATOR QUANTIDADE_PC_ENTRADA_CONV,
               E.QUANTIDADE_PC_SAIDA_PRODUTO,
               ROUND(E.FATOR * E.SAIDA_GRUPO_CABECAS, 2) QUANTIDADE_PC_SAIDA_GRUPO,
               E.MAIOR_COMPOSICAO_PRODUTO + E.COMPOSICAO_GRUPO QUANTIDADE_PC_COMPOSICAO
          FROM (SELECT I.FATOR_RASTREABILIDADE_DESOSSA FATOR,
                       /* heads: deboning weighings of the order's deboning lines */
                       (SELECT COUNT(*)
                          FROM ZEMTA_PCP.ORDEM_PRODUCAO OP, ZEMTA_PCP.LINHA_PRODUCAO LP,
                               ZEMTA_PEC.PESAGEM_DESOSSA PD
                         WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO
                           AND LP.TIPO_PROCESSO = 'D'
                           AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO) +
                       /* carcasses of the slaughter lines: sold to a destination that allows their
                          class, or without a sale and bought for the domestic market */
                       (SELECT COUNT(*)
                          FROM ZEMTA_PCP.TABELA_PCP TP, ZEMTA_PEC.CARCACA_PESAGEM CP,
                               ZEMTA_PCP.LINHA_PRODUCAO LP, ZEMTA_PEC.REGISTRO_ABATE RA,
                               ZEMTA_VEN.ORDEM_VENDA OV, ZEMTA_PEC.DESTINO_ABATE DV,
                               ZEMTA_PEC.LOTE_ABATE LA, ZEMTA_PEC.ORDEM_COMPRA_GADO OC,
                               ZEMTA_PEC.DESTINO_ABATE DC
                         WHERE TP.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND CP.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP
                           AND CP.DATA_ABATE = TP.DATA_ABATE
                           AND CP.CODIGO_EMPRESA = TP.CODIGO_EMPRESA
                           AND LP.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO
                           AND LP.TIPO_PROCESSO = 'M'
                           AND RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE
                           AND OV.ID_ORDEM_VENDA (+) = RA.ID_ORDEM_VENDA
                           AND DV.ID_DESTINO_ABATE (+) = OV.ID_DESTINO_ABATE
                           AND LA.ID_LOTE_ABATE (+) = RA.ID_LOTE_ABATE
                           AND OC.ID_ORDEM_COMPRA_GADO (+) = LA.ID_ORDEM_COMPRA_GADO
                           AND DC.ID_DESTINO_ABATE (+) = OC.ID_DESTINO_ABATE
                           AND ((DV.MODELO_RASTREABILIDADE = 'N' AND CP.CLASSIFICACAO IN ('EX', 'NR')) OR
                                (DV.MODELO_RASTREABILIDADE IN ('S', 'B') AND CP.CLASSIFICACAO = 'EX') OR
                                (RA.ID_ORDEM_VENDA IS NULL AND DC.MERCADO_INTERNO = 1 AND DC.TIPO_DESTINO = 'D'))) QUANTIDADE_CABECA_ENTRADA,
                       /* pieces already boxed: the product itself */
                       (SELECT NVL(SUM(L.QUANTIDADE), 0)
                          FROM ZEMTA_PCP.LOTE_ENTRADA L
                         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) QUANTIDADE_PC_SAIDA_PRODUTO,
                       /* the other products of its group, in heads (each by its own factor) */
                       (SELECT NVL(SUM(L.QUANTIDADE / DECODE(NVL(IG.FATOR_RASTREABILIDADE_DESOSSA, 1), 0, 1,
                                                             NVL(IG.FATOR_RASTREABILIDADE_DESOSSA, 1))), 0)
                          FROM ZEMTA_VEN.PRODUTO PG, ZEMTA_PCP.ITEM_TABELA_PCP IG, ZEMTA_PCP.LOTE_ENTRADA L
                         WHERE PG.ID_GRUPO = P.ID_GRUPO
                           AND PG.SEQUENCIAL_PRODUTO <> P.SEQUENCIAL_PRODUTO
                           AND IG.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND IG.SEQUENCIAL_PRODUTO = PG.SEQUENCIAL_PRODUTO
                           AND L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND L.SEQUENCIAL_PRODUTO = PG.SEQUENCIAL_PRODUTO) SAIDA_GRUPO_CABECAS,
                       /* the largest output among the products it is composed of */
                       (SELECT NVL(MAX(C.QUANTIDADE), 0)
                          FROM (SELECT SUM(L.QUANTIDADE) QUANTIDADE
                                  FROM ZEMTA_PCP.ITEM_TABELA_PCP I2, ZEMTA_VEN.PRODUTO P2,
                                       ZEMTA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC, ZEMTA_PCP.LOTE_ENTRADA L
                                 WHERE I2.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP
                                   AND P2.CODIGO_PRODUTO = :CODIGO_PRODUTO
                                   AND FC.SEQUENCIAL_PRODUTO = P2.SEQUENCIAL_PRODUTO
                                   AND L.ID_TABELA_PCP = I2.ID_TABELA_PCP
                                   AND L.SEQUENCIAL_PRODUTO = FC.SEQUENCIAL_PRODUTO_COMPOSICAO
                                 GROUP BY L.SEQUENCIAL_PRODUTO) C) MAIOR_COMPOSICAO_PRODUTO,
                       /* and the output of the products its group is composed of */
                       (SELECT NVL(SUM(L.QUANTIDADE), 0)
                          FROM ZEMTA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC, ZEMTA_PCP.LOTE_ENTRADA L
                         WHERE FC.ID_GRUPO = P.ID_GRUPO
                           AND L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND L.SEQUENCIAL_PRODUTO = FC.SEQUENCIAL_PRODUTO_COMPOSICAO) COMPOSICAO_GRUPO
                  FROM ZEMTA_PCP.ITEM_TABELA_PCP I, ZEMTA_VEN.PRODUTO P
                 WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP
                   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO) E) T
