-- Industry categories as the host supplies them to the catalogue, written
-- back by updateIndustryCategory (luaScripts/catalogue/industry.lua). The
-- categories themselves are the Wind industry categories of pq_category
-- (kind 'wind', ids 100001 to 100999, see wind.sql).
--
-- Written in the SQL that SQLite and MySQL share; applied once per database
-- by the scripts (pqdb.lua), after schema.sql.

-- The industries: id, name, and the parent id and level that the catalogue
-- sends with each ('0' and '1': a top-level industry).
CREATE TABLE IF NOT EXISTS pq_industry_category (
    industry_id VARCHAR(64) NOT NULL PRIMARY KEY,
    name VARCHAR(256) NOT NULL,
    parent_id VARCHAR(64) NOT NULL DEFAULT '0',
    industry_level VARCHAR(16) NOT NULL DEFAULT '1'
);

-- The members of each industry category: one row per instrument.
CREATE TABLE IF NOT EXISTS pq_industry_category_item (
    category_id INTEGER NOT NULL,
    market VARCHAR(16) NOT NULL,
    code VARCHAR(32) NOT NULL,
    PRIMARY KEY (category_id, market, code)
);
