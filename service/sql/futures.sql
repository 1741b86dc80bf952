-- Futures product categories. The categories themselves are rows of
-- pq_category (schema.sql) whose description is the product code, with the
-- kind 'future' (old futures product categories: SHFE from 2101, CFFEX 2151,
-- DCE 2201, CZCE 2251, INE 2351, foreign exchanges from 103001),
-- 'future_option' (futures-option product categories: SHFE from 4101, CFFEX
-- 4201, DCE 4301, CZCE 4401, INE 4501, GFEX 4601) or 'future_new' (new
-- futures product categories: SHFE from 60001, CFFEX 61001, DCE 62001, CZCE
-- 63001, INE 64001, GFEX 65001). This table adds what only futures product
-- categories have.
--
-- Written in the SQL that SQLite and MySQL share; applied once per database
-- by the scripts (pqdb.lua), after schema.sql.

-- `exchange`: the exchange code of the product; `old_id`: for a new category
-- the id of the product's old category as text ('-1' when there is none);
-- `extra`: a further text that the catalogue keeps with a new category.
CREATE TABLE IF NOT EXISTS pq_ft_product (
    category_id INTEGER NOT NULL PRIMARY KEY,
    exchange VARCHAR(16) NOT NULL,
    old_id VARCHAR(16) NOT NULL DEFAULT '',
    extra VARCHAR(1024) NOT NULL DEFAULT ''
);
