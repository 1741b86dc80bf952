-- Tables of the conditional categories (luaScripts/catalogue/conditional.lua).
--
-- Written in the SQL that SQLite and MySQL share; applied once per database
-- by the scripts (pqdb.lua), after schema.sql. The category itself (name,
-- trade type, institution) is a row of pq_category with kind 'conditional'.

-- The condition of each conditional category (50001 to 59998): the
-- instruments of the scope category whose value measured by condition_type
-- lies in the range. Each bound has a type (0 no bound, 1 inclusive,
-- 2 exclusive), a number and a text (the text bounds serve the rating
-- conditions). item_count, int_value, str_value and str_value2 are the
-- operands that some condition types read (a number of days or records, an
-- issue id, a manager id).
CREATE TABLE IF NOT EXISTS pq_conditional_category (
    category_id INTEGER NOT NULL PRIMARY KEY,
    scope_category_id INTEGER NOT NULL,
    condition_type INTEGER NOT NULL,
    lower_type INTEGER NOT NULL DEFAULT 0,
    lower_value DOUBLE PRECISION NOT NULL DEFAULT 0,
    lower_text VARCHAR(32) NOT NULL DEFAULT '',
    upper_type INTEGER NOT NULL DEFAULT 0,
    upper_value DOUBLE PRECISION NOT NULL DEFAULT 0,
    upper_text VARCHAR(32) NOT NULL DEFAULT '',
    item_count INTEGER NOT NULL DEFAULT 0,
    int_value BIGINT NOT NULL DEFAULT 0,
    str_value VARCHAR(128) NOT NULL DEFAULT '',
    str_value2 VARCHAR(128) NOT NULL DEFAULT ''
);

-- The members that the catalogue computed (updateConditionalCategoryTable):
-- one row per element [group code, code, market, name, date text, number,
-- market name] of a category's list, replaced whole per category.
CREATE TABLE IF NOT EXISTS pq_conditional_member (
    category_id INTEGER NOT NULL,
    group_code VARCHAR(8) NOT NULL,
    code VARCHAR(64) NOT NULL,
    market VARCHAR(16) NOT NULL,
    name VARCHAR(256) NOT NULL DEFAULT '',
    date_text VARCHAR(32) NOT NULL DEFAULT '',
    main_contract VARCHAR(16) NOT NULL DEFAULT '',
    market_name VARCHAR(128) NOT NULL DEFAULT '',
    PRIMARY KEY (category_id, group_code, market, code)
);

-- The conditional-category index (updateConditionalCategoryIndexTable):
-- every stored condition with its name, scope, condition type and number of
-- stored members, rebuilt whole.
CREATE TABLE IF NOT EXISTS pq_conditional_index (
    category_id INTEGER NOT NULL PRIMARY KEY,
    name VARCHAR(128) NOT NULL,
    scope_category_id INTEGER NOT NULL,
    condition_type INTEGER NOT NULL,
    member_count INTEGER NOT NULL
);
