-- Schema of the service database: the categories that the service keeps in
-- its database, their members, and the reference data that the service
-- scripts serve. Written in the SQL that SQLite and MySQL share, so that one
-- file creates both (on MySQL create the database with a utf8mb4 character
-- set first). Every statement ends with a semicolon at the end of a line.
--
-- The scripts apply this file themselves to an SQLite database that has no
-- pq_meta table yet; on a MySQL server load it with the mysql client.

-- Key/value facts about the database itself ("schema_version").
CREATE TABLE IF NOT EXISTS pq_meta (
    meta_key VARCHAR(64) NOT NULL PRIMARY KEY,
    meta_value VARCHAR(255) NOT NULL
);

-- Every category stored in the database, whatever its kind. The id tells the
-- kind (custom 10001-20000, script-defined 20001-40000, grouping 40001-50000,
-- conditional 50001-59998, logic grouping 70001-80000, issuer
-- 120001-130999, ...); `kind` names it in words for people reading the table.
CREATE TABLE IF NOT EXISTS pq_category (
    category_id INTEGER NOT NULL PRIMARY KEY,
    name VARCHAR(128) NOT NULL,
    description VARCHAR(1024) NOT NULL DEFAULT '',
    sys_type INTEGER NOT NULL DEFAULT 0,
    trade_type INTEGER NOT NULL DEFAULT -1,
    institution INTEGER NOT NULL DEFAULT -1,
    kind VARCHAR(32) NOT NULL DEFAULT 'custom'
);

-- The explicit members of a category: one row per instrument (market, code).
-- Issuer categories list their issuers under the market 'ISSUER' with the
-- issue id as code.
CREATE TABLE IF NOT EXISTS pq_category_item (
    category_id INTEGER NOT NULL,
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    PRIMARY KEY (category_id, market, code)
);

-- Rules that make an instrument a member of a script-defined category
-- without listing it: the instrument's `field` ('code' or 'name') compared
-- with `pattern` by `op` ('prefix', 'suffix', 'contains' or 'equals'), plain
-- text comparison. `market` is the market the rule applies to, '*' for all.
-- An instrument is a member when it is listed or when any rule matches.
CREATE TABLE IF NOT EXISTS pq_category_rule (
    category_id INTEGER NOT NULL,
    rule_no INTEGER NOT NULL,
    market VARCHAR(16) NOT NULL DEFAULT '*',
    field VARCHAR(16) NOT NULL,
    op VARCHAR(16) NOT NULL,
    pattern VARCHAR(128) NOT NULL,
    PRIMARY KEY (category_id, rule_no)
);

-- Bond issues as the host hands them over at start (writeBondInfo).
CREATE TABLE IF NOT EXISTS pq_bond_issue (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    issuer_id VARCHAR(64) NOT NULL DEFAULT '',
    issue_date VARCHAR(16) NOT NULL DEFAULT '',
    issuer_name VARCHAR(256) NOT NULL DEFAULT '',
    PRIMARY KEY (market, code)
);

-- A-shares and the H-shares of the same company.
CREATE TABLE IF NOT EXISTS pq_ah_pair (
    a_market VARCHAR(16) NOT NULL,
    a_code VARCHAR(32) NOT NULL,
    h_market VARCHAR(16) NOT NULL,
    h_code VARCHAR(32) NOT NULL,
    PRIMARY KEY (a_market, a_code)
);

-- Float and total volumes of the shares of A/H companies (both sides).
CREATE TABLE IF NOT EXISTS pq_ah_volume (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    float_volume DOUBLE PRECISION NOT NULL DEFAULT 0,
    total_volume DOUBLE PRECISION NOT NULL DEFAULT 0,
    PRIMARY KEY (market, code)
);

-- Industries and the industry of each stock.
CREATE TABLE IF NOT EXISTS pq_industry (
    industry_id VARCHAR(32) NOT NULL PRIMARY KEY,
    name VARCHAR(128) NOT NULL
);

CREATE TABLE IF NOT EXISTS pq_stock_detail (
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    name VARCHAR(128) NOT NULL DEFAULT '',
    industry_id VARCHAR(32) NOT NULL DEFAULT '',
    PRIMARY KEY (market, code)
);

-- Strategy ids by strategy number.
CREATE TABLE IF NOT EXISTS pq_strategy (
    strategy_no INTEGER NOT NULL PRIMARY KEY,
    strategy_id VARCHAR(64) NOT NULL
);

INSERT INTO pq_meta (meta_key, meta_value) VALUES ('schema_version', '1');
