-- Grouping and logic-grouping categories: their definitions, the member
-- tables that the catalogue writes back, and the extra texts of category
-- items that the tables of trade type 22 carry. Written in the SQL that
-- SQLite and MySQL share.

-- The stored definition of a grouping category (40001-50000) or a
-- logic-grouping category (70001-80000, 131000-131999), a JSON object:
--   grouping:       {"description": {"SubCategoryIDs": [member ids]}}
--   logic grouping: {"m_logicCategory": [{"m_nCatalogID": [ids],
--                                         "m_logicalOperation": [codes]}, ...]}
-- Operation codes: 0 and, 1 or, 2 and not, 3 or not; each joins its id to
-- what comes before it in the term, the first code of a term joins the term
-- to the terms before it. The category itself (name, trade type,
-- institution) is its row of pq_category.
CREATE TABLE IF NOT EXISTS pq_grouping_definition (
    category_id INTEGER NOT NULL PRIMARY KEY,
    definition TEXT NOT NULL
);

-- The member table of a grouping or logic-grouping category as the
-- catalogue last wrote it: one row per member, in the order written. Rows of
-- seven values are (row type, code, market, name, expire date, main
-- contract, market name); rows of eight values (trade type 22) are (system
-- type, code, market, name, attr1, attr2, attr3, attr). The values after the
-- name are kept in field5 to field8 (field8 empty for seven values).
CREATE TABLE IF NOT EXISTS pq_grouping_member (
    category_id INTEGER NOT NULL,
    row_no INTEGER NOT NULL,
    row_type VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    market VARCHAR(16) NOT NULL,
    name VARCHAR(128) NOT NULL DEFAULT '',
    field5 VARCHAR(128) NOT NULL DEFAULT '',
    field6 VARCHAR(128) NOT NULL DEFAULT '',
    field7 VARCHAR(128) NOT NULL DEFAULT '',
    field8 VARCHAR(128) NOT NULL DEFAULT '',
    PRIMARY KEY (category_id, row_no)
);

-- Extra texts and number of an explicit category member (pq_category_item),
-- carried into the member tables of logic-grouping categories of trade type
-- 22.
CREATE TABLE IF NOT EXISTS pq_category_item_attr (
    category_id INTEGER NOT NULL,
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    attr1 VARCHAR(128) NOT NULL DEFAULT '',
    attr2 VARCHAR(128) NOT NULL DEFAULT '',
    attr3 VARCHAR(128) NOT NULL DEFAULT '',
    attr INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (category_id, market, code)
);
