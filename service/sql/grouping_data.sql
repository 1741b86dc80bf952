-- Sample grouping and logic-grouping categories over the sample categories
-- of sample_data.sql.

-- Grouping: the core pool or the STAR market stocks.
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (40001, '核心池与科创板', '', 8, -1, 1, 'grouping');
INSERT INTO pq_grouping_definition (category_id, definition) VALUES
    (40001, '{"description": {"SubCategoryIDs": [10001, 20002]}}');

-- Logic grouping: the core pool without the forbidden pool.
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (70001, '核心池非禁投', '', 8, 0, 1, 'logic');
INSERT INTO pq_grouping_definition (category_id, definition) VALUES
    (70001, '{"m_logicCategory": [{"m_nCatalogID": [10001, 10002], "m_logicalOperation": [0, 2]}]}');

-- Logic grouping nesting the one above: (70001) | (20003).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (70002, '核心非禁投或创业板', '', 8, -1, 1, 'logic');
INSERT INTO pq_grouping_definition (category_id, definition) VALUES
    (70002, '{"m_logicCategory": [{"m_nCatalogID": [70001], "m_logicalOperation": [0]}, {"m_nCatalogID": [20003], "m_logicalOperation": [1]}]}');

-- Logic grouping of trade type 22 over the watched bonds: its table carries
-- the items' extra texts.
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES
    (131000, '重点关注债券跟踪', '', 8, 22, 1, 'logic');
INSERT INTO pq_grouping_definition (category_id, definition) VALUES
    (131000, '{"m_logicCategory": [{"m_nCatalogID": [21001], "m_logicalOperation": [0]}]}');

INSERT INTO pq_category_item_attr (category_id, market, code, attr1, attr2, attr3, attr) VALUES
    (21001, 'SH', '110040', '可转债', '信用', 'AA+', 1);
INSERT INTO pq_category_item_attr (category_id, market, code, attr1, attr2, attr3, attr) VALUES
    (21001, 'SH', '122000', '公司债', '信用', 'AAA', 2);
