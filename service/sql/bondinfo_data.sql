-- Sample bond information and valuations of bonds of the sample instrument
-- universe (../data/instruments.tsv). Loaded after bondinfo.sql.

INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '019601', 1, '债券简称', '22国债01');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '019601', 2, '发行人', '中华人民共和国财政部');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '019601', 3, '债券类型', '记账式国债');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '019601', 4, '票面利率', '2.48');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '019601', 5, '到期日', '20320415');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 1, '债券简称', '23金陵09');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 2, '发行人', '金陵润地产股份有限公司');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 3, '债券类型', '公司债');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 4, '票面利率', '3.65');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 5, '到期日', '20280612');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 6, '债项评级', 'AA+');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SH', '122000', 7, '主体评级', 'AA+');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SZ', '148003', 1, '债券简称', '23昆仑01');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SZ', '148003', 2, '发行人', '昆仑宏饮料股份有限公司');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SZ', '148003', 3, '债券类型', '公司债');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SZ', '148003', 4, '票面利率', '3.20');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('SZ', '148003', 5, '债项评级', 'AAA');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('BANK', '240007', 1, '债券简称', '24湘江MTN7');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('BANK', '240007', 2, '发行人', '湘江远电子集团有限公司');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('BANK', '240007', 3, '债券类型', '中期票据');
INSERT INTO pq_bond_info (market, code, item_no, item_key, item_value) VALUES ('BANK', '240007', 4, '主体评级', 'AA');

-- Valuations: 019601 has all three values; 122000 only the second source and
-- the fallback; 148003 a first value of 0 (not usable) and the fallback;
-- 240007 the first source on two dates.
INSERT INTO pq_bond_valuation (market, code, valuation_date, valuation_first, valuation_second, valuation_fallback, duration, convexity) VALUES ('SH', '019601', '20240913', 101.2345, 101.2, 101.1, 6.82, 52.4);
INSERT INTO pq_bond_valuation (market, code, valuation_date, valuation_first, valuation_second, valuation_fallback, duration, convexity) VALUES ('SH', '122000', '20240913', NULL, 99.85, 99.8, 3.41, 13.9);
INSERT INTO pq_bond_valuation (market, code, valuation_date, valuation_first, valuation_second, valuation_fallback, duration, convexity) VALUES ('SZ', '148003', '20240913', 0, NULL, 100.02, 2.95, 10.1);
INSERT INTO pq_bond_valuation (market, code, valuation_date, valuation_first, valuation_second, valuation_fallback, duration, convexity) VALUES ('BANK', '240007', '20240912', 100.48, NULL, NULL, 2.6, 8.3);
INSERT INTO pq_bond_valuation (market, code, valuation_date, valuation_first, valuation_second, valuation_fallback, duration, convexity) VALUES ('BANK', '240007', '20240913', 100.5, 100.46, NULL, 2.6, 8.3);
