-- Tables that the catalogue's table writers refresh
-- (luaScripts/catalogue/writers.lua).
--
-- Written in the SQL that SQLite and MySQL share; applied once per database
-- by the scripts (pqdb.lua), after schema.sql.

-- The system code-group list (updateSysCodeGroup): one row per element of
-- the list, [group code, code, market, name, date text, number, market name].
-- A code of one market can stand in several groups (a repurchase code also
-- in group '17'); within a group it stands once.
CREATE TABLE IF NOT EXISTS pq_sys_code_group (
    group_code VARCHAR(8) NOT NULL,
    code VARCHAR(64) NOT NULL,
    market VARCHAR(16) NOT NULL,
    name VARCHAR(256) NOT NULL DEFAULT '',
    date_text VARCHAR(32) NOT NULL DEFAULT '',
    main_contract VARCHAR(16) NOT NULL DEFAULT '',
    market_name VARCHAR(128) NOT NULL DEFAULT '',
    PRIMARY KEY (group_code, market, code)
);

-- The category index (updateCategoryIndexTable): every stored category with
-- its kind, trade type, owner and number of listed members, rebuilt whole
-- from pq_category and pq_category_item.
CREATE TABLE IF NOT EXISTS pq_category_index (
    category_id INTEGER NOT NULL PRIMARY KEY,
    name VARCHAR(128) NOT NULL,
    kind VARCHAR(32) NOT NULL,
    sys_type INTEGER NOT NULL,
    trade_type INTEGER NOT NULL,
    institution INTEGER NOT NULL,
    item_count INTEGER NOT NULL
);
